/*
 * Holds pixels in 32-bit DIB sections and blends them onto a canvas. CopyOf brings a GDI bitmap
 * into such a section with usable alpha, TTransparentBitmap premultiplies that copy once, and Draw
 * then only blends it. Failing GDI calls raise EOutOfResources, while unusable sizes, handles and
 * rectangles raise EOverflow.
 */
#include "vendor/TransparentBitmap.h"

#include "vendor/MsImg.h"
#include "vendor/SkinPixels.h"
#include "win/SysErrorMessage.h"

namespace orvo {

void RaiseOutOfResources() { throw EOutOfResources(SysErrorMessage(GetLastError())); }

TDibSection32::TDibSection32(int width, int height) : width_(width), height_(height) {
  if (width <= 0 || height <= 0) throw EOverflow("Bitmap size out of range");
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_.Reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap_ || !bits) RaiseOutOfResources();
  // The pixel memory belongs to the DIB section, so bits_ is valid only as long as the bitmap
  // exists.
  bits_ = static_cast<uint32_t*>(bits);
  std::fill(bits_, bits_ + static_cast<size_t>(width) * height, 0u);
}

TDibSection32 TDibSection32::CopyOf(HBITMAP bitmap) {
  BITMAP bm{};
  if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) throw EOverflow("Not a bitmap");
  TDibSection32 copy(bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight);
  TWindowDC screen;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = copy.width_;
  bi.bmiHeader.biHeight = -copy.height_;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  if (!screen.Get()) RaiseOutOfResources();
  // GDI batches its calls; drawing still pending must be finished before the pixels are read.
  GdiFlush();
  if (GetDIBits(screen.Get(), bitmap, 0, copy.height_, copy.bits_, &bi, DIB_RGB_COLORS) == 0) RaiseOutOfResources();
  // A source without alpha leaves the top byte unset, and blending would then treat its pixels as
  // transparent.
  if (bm.bmBitsPixel < 32) {
    const size_t n = static_cast<size_t>(copy.width_) * copy.height_;
    for (size_t i = 0; i < n; ++i) copy.bits_[i] |= 0xFF000000u;
  }
  return copy;
}

TTransparentBitmap::TTransparentBitmap(HBITMAP source) : dib_(TDibSection32::CopyOf(source)) {
  PremultiplyPixels(dib_.Bits(), static_cast<size_t>(dib_.Width()) * dib_.Height());
}

// The pixels are taken as they are; premultiplying them a second time would darken every partly
// transparent one.
TTransparentBitmap::TTransparentBitmap(TDibSection32&& premultiplied) : dib_(std::move(premultiplied)) {}

void TTransparentBitmap::Draw(HDC dc, const RECT& r) const { Draw(dc, r, TAlphaSupport::Instance()); }

void TTransparentBitmap::Draw(HDC dc, const RECT& r, const TAlphaSupport& alpha) const {
  // Comes before the support check, so a bad rectangle raises even where nothing could be drawn.
  if (r.right <= r.left || r.bottom <= r.top) throw EOverflow("Empty or inverted drawing rectangle");
  if (!alpha.HasAlphaBlend()) return;
  TMemoryDC mem(dc);
  if (!mem.Get()) RaiseOutOfResources();
  // Declared after mem and so destroyed first, which ends the selection while the DC still exists.
  TSelectObject sel(mem.Get(), dib_.Handle());
  alpha.Blend(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem.Get(), 0, 0, Width(), Height());
}

}  // namespace orvo
