// TTransparentBitmap: a 32-bit bitmap with premultiplied alpha that draws
// itself blended onto a canvas, and the 32-bit top-down DIB section it and the
// title drawing work in.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

#include "base/Exception.h"
#include "win/GdiObjects.h"

namespace orvo {

class TAlphaSupport;

// The system ran out of GDI resources; the text is the system's for the last error.
class EOutOfResources : public Exception {
public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EOutOfResources"; }
};

// A drawing rectangle that is empty or turned inside out.
class EOverflow : public Exception {
public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EOverflow"; }
};

// Raises EOutOfResources with the system's text for GetLastError().
[[noreturn]] void RaiseOutOfResources();

// A 32-bit top-down DIB section with its pixels (0xAARRGGBB) reachable.
class TDibSection32 {
public:
  TDibSection32(int width, int height);  // all pixels 0; EOutOfResources on failure
  int Width() const { return width_; }
  int Height() const { return height_; }
  HBITMAP Handle() const { return bitmap_.Get(); }
  HBITMAP Release() { return bitmap_.Release(); }
  uint32_t* Bits() const { return bits_; }
  uint32_t& Pixel(int x, int y) const { return bits_[static_cast<size_t>(y) * width_ + x]; }
  // Copies `bitmap` (any depth) into a new section of its size. Bitmaps of
  // fewer than 32 bits carry no alpha and come out opaque.
  static TDibSection32 CopyOf(HBITMAP bitmap);

private:
  int width_, height_;
  THBitmap bitmap_;
  uint32_t* bits_ = nullptr;
};

class TTransparentBitmap {
public:
  // A copy of `source` with premultiplied alpha.
  explicit TTransparentBitmap(HBITMAP source);
  // Takes pixels that are already premultiplied.
  explicit TTransparentBitmap(TDibSection32&& premultiplied);

  int Width() const { return dib_.Width(); }
  int Height() const { return dib_.Height(); }
  const TDibSection32& Dib() const { return dib_; }

  // Blends the bitmap onto `dc`, stretched to `r`. Does nothing without the
  // system's AlphaBlend; an empty or inside-out `r` raises EOverflow.
  void Draw(HDC dc, const RECT& r) const;
  void Draw(HDC dc, const RECT& r, const TAlphaSupport& alpha) const;

private:
  TDibSection32 dib_;
};

}  // namespace orvo
