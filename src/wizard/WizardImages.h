// The wizard's pictures: the package's bitmap files turned into bitmaps, the
// built-in artwork used when a package carries none (or a damaged one), and
// shell icons drawn on the button face.
#pragma once
#include <windows.h>

#include <string>

namespace orvo {

// A complete BMP file image (file header, info header, colours, bits) as a
// bitmap; null when the bytes are not a bitmap this reader accepts.
HBITMAP BitmapFromFileImage(const std::string& bytes);
// The same as a DIB section with the file's own depth and bits, so that a
// 32-bit picture keeps its alpha channel (the small transparent pictures).
HBITMAP SectionFromFileImage(const std::string& bytes);
// A bitmap as a complete 24-bit BMP file image (empty for none or on failure).
std::string FileImageOfBitmap(HBITMAP bmp);
// A white picture of that size (null when a side is 0).
HBITMAP BlankBitmap(int width, int height);
// The package's image, else the built-in artwork (large: 164 x 314, small: 55 x 55).
HBITMAP WizardImageBitmap(const std::string& bytes, bool large);
// The same as a DIB section (see SectionFromFileImage), for pictures that are
// blended: the built-in artwork is opaque.
HBITMAP WizardImageSection(const std::string& bytes, bool large);
HBITMAP BuiltInWizardImage(bool large);
// The shell's 32 x 32 icon for `path` (a directory attribute item when
// `byAttributes`) drawn on the button face; null on any failure.
HBITMAP ShellIconBitmap(const std::string& path, bool byAttributes);

}  // namespace orvo
