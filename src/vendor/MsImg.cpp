/*
 * Draws a premultiplied bitmap over a device context, through the system's AlphaBlend where it was
 * found and otherwise by reading the pixels, blending them in memory and writing them back. The
 * function pointer and the Windows version are set at construction and only read afterwards, and
 * Blend picks its path from them on each call.
 */
#include "vendor/MsImg.h"

#include <vector>

#include "vendor/SkinPixels.h"
#include "vendor/TransparentBitmap.h"
#include "win/GdiObjects.h"
#include "win/SystemFunc.h"

namespace orvo {

TAlphaSupport::TAlphaSupport() {
  // From the system folder only: a library of that name beside the program is not taken.
  library_.Reset(LoadLibraryA((GetSystemDir() + "\\msimg32.dll").c_str()));
  // library_ stays a member because unloading the module would leave this pointer dangling.
  if (library_)
    alphaBlend_ = reinterpret_cast<TAlphaBlendFn>(GetProcAddress(library_.Get(), "AlphaBlend"));
  windowsMajor_ = GetWindowsVersion().Major();
}

TAlphaSupport::TAlphaSupport(TAlphaBlendFn alphaBlend, unsigned windowsMajor)
    : alphaBlend_(alphaBlend), windowsMajor_(windowsMajor) {}

const TAlphaSupport& TAlphaSupport::Instance() {
  static const TAlphaSupport instance;
  return instance;
}

bool TAlphaSupport::Blend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                          BYTE constantAlpha) const {
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
  // The software path cannot stretch, so unequal sizes return false with nothing drawn.
  if (!alphaBlend_) return sw == w && sh == h && SoftwareBlend(dst, x, y, w, h, src, sx, sy, constantAlpha);
  const BLENDFUNCTION bf{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
  if (NeedsSourceCopy(windowsMajor_, sx, sy)) {
    TDibSection32 copy(sw, sh);
    TMemoryDC copyDC(src);
    if (!copyDC.Get()) return false;
    TSelectObject sel(copyDC.Get(), copy.Handle());
    BitBlt(copyDC.Get(), 0, 0, sw, sh, src, sx, sy, SRCCOPY);
    return alphaBlend_(dst, x, y, w, h, copyDC.Get(), 0, 0, sw, sh, bf) != FALSE;
  }
  return alphaBlend_(dst, x, y, w, h, src, sx, sy, sw, sh, bf) != FALSE;
}

bool TAlphaSupport::SoftwareBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy,
                                  BYTE constantAlpha) const {
  // The source's own bits, read as 32-bit top-down rows (alpha included).
  HBITMAP srcBitmap = static_cast<HBITMAP>(GetCurrentObject(src, OBJ_BITMAP));
  BITMAP bm{};
  if (!srcBitmap || !GetObject(srcBitmap, sizeof bm, &bm) || bm.bmBitsPixel != 32) return false;
  // BlendPixels does no bounds checks, so the rectangle has to lie inside the bitmap: with a width
  // of 60, sx 50 and w 20 are rejected because 70 > 60.
  if (sx < 0 || sy < 0 || sx + w > bm.bmWidth || sy + h > bm.bmHeight) return false;
  TDibSection32 source = TDibSection32::CopyOf(srcBitmap);
  // The target's pixels, blended in a section of their own and put back.
  TDibSection32 work(w, h);
  TMemoryDC workDC(dst);
  if (!workDC.Get()) return false;
  TSelectObject sel(workDC.Get(), work.Handle());
  if (!BitBlt(workDC.Get(), 0, 0, w, h, dst, x, y, SRCCOPY)) return false;
  // GDI may still have the copy queued, and it must be finished before the bits are changed
  // directly.
  GdiFlush();
  for (int row = 0; row < h; ++row)
    BlendPixels(&work.Pixel(0, row), &source.Pixel(sx, sy + row), static_cast<size_t>(w), constantAlpha);
  return BitBlt(dst, x, y, w, h, workDC.Get(), 0, 0, SRCCOPY) != FALSE;
}

}  // namespace orvo
