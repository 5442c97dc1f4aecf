// A picture file shown as a bitmap, its format taken from the file's
// extension: ".bmp" (bitmap), ".ico" (icon), ".wmf" and ".emf" (metafiles),
// ".jpg", ".jpeg" and ".jpe" (JPEG, decoded by libjpeg).
#pragma once
#include <windows.h>

#include <string>

namespace orvo {

// The picture scaled into a box of `boxW` x `boxH` pixels keeping its
// proportions (the result is at most the box and touches it on one side).
// An unknown extension, a damaged file or a picture of more than 16 million
// pixels raises Exception with a text naming the file.
HBITMAP LoadPictureFile(const std::string& path, int boxW, int boxH);

// The size of a `w` x `h` picture scaled proportionally into the box (at
// least 1 x 1).
SIZE ProportionalSize(int w, int h, int boxW, int boxH);

}  // namespace orvo
