// msimg: per-pixel alpha blending through the system's AlphaBlend
// ("msimg32.dll", loaded from the system folder when present, released at the
// end) with a software blend when it is missing.
#pragma once
#include <windows.h>

#include "win/HandleTypes.h"

namespace orvo {

class TAlphaSupport {
public:
  using TAlphaBlendFn = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);

  // The process's own: AlphaBlend of the system's library, if it has one.
  static const TAlphaSupport& Instance();
  // A given blend function (null: the software blend only) and Windows major
  // version: lets both paths and the old systems' source copy be exercised.
  TAlphaSupport(TAlphaBlendFn alphaBlend, unsigned windowsMajor);

  bool HasAlphaBlend() const { return alphaBlend_ != nullptr; }
  TAlphaBlendFn AlphaBlendFunction() const { return alphaBlend_; }

  // Blends the premultiplied 32-bit bitmap selected into `src` onto `dst`,
  // source over, with `constantAlpha` and the source's per-pixel alpha. With
  // AlphaBlend the source may be stretched; systems before Windows 2000 get a
  // source at 0,0 (it is copied into a temporary section first). The software
  // blend needs equal sizes and reads the source's bits, so `src` must hold a
  // 32-bit section. False when nothing was drawn.
  bool Blend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
             BYTE constantAlpha = 255) const;
  bool SoftwareBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, BYTE constantAlpha) const;

  // Whether the source must be copied to 0,0 first (AlphaBlend of Windows 9x
  // and NT 4 misreads sources at other positions).
  static bool NeedsSourceCopy(unsigned windowsMajor, int sx, int sy) { return windowsMajor < 5 && (sx || sy); }

private:
  TAlphaSupport();
  TModule library_;
  TAlphaBlendFn alphaBlend_ = nullptr;
  unsigned windowsMajor_ = 5;
};

}  // namespace orvo
