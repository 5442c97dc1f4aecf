// Default wizard images for projects that bring none: small 24-bit bitmap
// file images drawn from gradients, the same bytes on every build.
#pragma once
#include <cstdint>
#include <string>

namespace orvo::pack {

// A complete bitmap file image ("BM" header, 24 bits per pixel, bottom-up rows).
std::string MakeBitmapFile(int width, int height, uint32_t (*pixel)(int x, int y, int w, int h));
// The default image for wizard image slot 0..7.
std::string DefaultWizardImage(unsigned slot);

}  // namespace orvo::pack
