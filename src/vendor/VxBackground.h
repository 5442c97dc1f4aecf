// vxBackground: the skinned title and background of the vendor's wizard and
// agreement window, and the small pictures drawn with per-pixel transparency.
//
// A title is drawn from a template picture whose pixels mark three regions by
// their channel pattern (red, yellow, grey; see SkinPixels.h): the regions are
// recoloured, the template is laid out as a nine-part frame inset 10 pixels in
// the target, an icon is put at 18,18 and the title is written in the band.
#pragma once
#include <windows.h>

#include <string>

#include "vendor/TransparentBitmap.h"
#include "win/Control.h"
#include "win/Graphics.h"

namespace orvo {

class TAlphaSupport;
class TBitmapImage;

// The colours the wizard and the agreement window use.
constexpr TColor kSkinFrameColor = 0xFBE7B3;  // yellow region (title band)
constexpr TColor kSkinBackColor = 0xF0AF00;   // around the frame
constexpr TColor kSkinGreyColor = 0xFFFFFF;   // grey region and frame centre (white: grey left as it is)
constexpr TColor kSkinRedColor = 0xFBE7B3;    // red region; also decides the text colour

struct TTitleRequest {
  HBITMAP Template = nullptr;  // 32-bit with alpha; null: the built-in artwork
  int Width = 0, Height = 0;   // of the result
  HBITMAP Icon = nullptr;      // optional, drawn at its own size at 18,18
  TColor FrameColor = kSkinFrameColor, BackColor = kSkinBackColor, GreyColor = kSkinGreyColor,
         RedColor = kSkinRedColor;
  std::wstring Title;
};

// A new bitmap (the caller owns it) of the request's size. Works without the
// system's AlphaBlend (software blend); the icon is then left out, as every
// transparent bitmap is.
HBITMAP DrawTitle(const TTitleRequest& request);
HBITMAP DrawTitle(const TTitleRequest& request, const TAlphaSupport& alpha);

// The built-in template artwork as a 32-bit section (the caller owns it).
HBITMAP CreateTitleTemplateBitmap();

// ---- for the wizard and the agreement window ----

// Draws `title` into `imageBG` at its size from the template held by
// `imageBGTemplate` (given the built-in artwork when it holds none) with the
// skin's colours, and shows it. `icon` (not taken over) may be null.
void DrawSkinnedTitle(TBitmapImage* imageBG, TBitmapImage* imageBGTemplate, HBITMAP icon,
                      const std::wstring& title);

// A picture control that draws a TTransparentBitmap over its parent's colour,
// stretched to its size; without the system's AlphaBlend it draws nothing.
class TTransparentImage : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TTransparentImage(TComponent* owner);
  ~TTransparentImage() override;
  // Makes a transparent copy of `bitmap` (not taken over); null clears.
  void SetPicture(HBITMAP bitmap);
  const TTransparentBitmap* Picture() const { return picture_.get(); }

protected:
  bool HasPaint() const override { return true; }
  void Paint(HDC dc) override;

private:
  std::unique_ptr<TTransparentBitmap> picture_;
};

}  // namespace orvo
