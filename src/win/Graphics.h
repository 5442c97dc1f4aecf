// Colours and fonts of the UI layer. A TColor is an RGB value or a system
// colour index with the top bit set (clBtnFace = system colour 15).
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "win/GdiObjects.h"
#include "win/PropertyTable.h"

namespace orvo {

using TColor = int32_t;
constexpr TColor clSystemColor = static_cast<TColor>(0x80000000);
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;
constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
constexpr TColor clWindowFrame = clSystemColor | COLOR_WINDOWFRAME;
constexpr TColor clInfoBk = clSystemColor | COLOR_INFOBK;
constexpr TColor clInfoText = clSystemColor | COLOR_INFOTEXT;
constexpr TColor clBlack = 0x000000, clWhite = 0xFFFFFF, clBlue = 0xFF0000, clRed = 0x0000FF;

COLORREF ColorToRGB(TColor c);

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font description with a cached handle. Owned by a control, which listens
// to OnChange; a script reaches it as the control's Font object.
class TFont : public TObject {
  ORVO_CLASS_INFO
public:
  TFont();
  TFont(const TFont& o);
  TFont& operator=(const TFont& o);  // copies the description, not the listener

  const std::wstring& Name() const { return name_; }
  void SetName(const std::wstring& n);
  // Points; the height in pixels is -(Size x screen pixels per inch / 72).
  int Size() const;
  void SetSize(int points);
  int Height() const { return height_; }
  void SetHeight(int h);
  unsigned Style() const { return style_; }
  void SetStyle(unsigned s);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  int Charset() const { return charset_; }
  void SetCharset(int c);

  bool SameAs(const TFont& o) const;
  HFONT Handle() const;  // created on first use, shared by copies
  std::function<void()> OnChange;

  static int ScreenPixelsPerInch();

private:
  void Changed();
  std::wstring name_;
  int height_;
  unsigned style_ = 0;
  TColor color_ = clWindowText;
  int charset_ = DEFAULT_CHARSET;
  mutable std::shared_ptr<THFont> handle_;
};

}  // namespace orvo
