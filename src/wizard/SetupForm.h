// The base of the engine's dialogs: the active language's dialog font, layout
// scaled from the designed 6 x 13 base units to that font, buttons sized to
// their captions, and centring on the work area or over another form.
#pragma once
#include <string>
#include <vector>

#include "wizard/UIStateForm.h"

namespace orvo {

// The active language's dialog font (the language entry's DialogFontName and
// DialogFontSize); the session sets it when a language is activated.
struct TDialogFontSetting {
  std::wstring Name = L"MS Shell Dlg";
  int Size = 8;
};
TDialogFontSetting& DialogFontSetting();

class TSetupForm : public TUIStateForm {
  ORVO_CLASS_INFO
public:
  explicit TSetupForm(TComponent* owner);

  // Applies the dialog font (falling back to the system's GUI font at 8 points
  // when it is not installed), measures the base units and scales the layout.
  // Subclasses call it once their designed controls exist.
  void InitializeFont();
  void InitializeFont(const std::wstring& name, int size);
  int BaseUnitX() const { return baseUnitX_; }
  int BaseUnitY() const { return baseUnitY_; }
  int ScaleX(int n) const { return MulDiv(n, baseUnitX_, 6); }
  int ScaleY(int n) const { return MulDiv(n, baseUnitY_, 13); }
  // The widest caption + 20 pixels, at least ScaleX(75).
  int CalculateButtonWidth(const std::vector<std::wstring>& captions) const;

  void Center();
  // Centres over another form: its client area or its whole window.
  void CenterInsideControl(TForm* other, bool insideClientArea);
  // Base units of a font: (extent of the alphabet / 26 + 1) / 2 and the text height.
  static void MeasureBaseUnits(HFONT font, int& x, int& y);

private:
  void ScaleChildren(TControl* parent);
  void PlaceInside(RECT target);

  int baseUnitX_ = 6, baseUnitY_ = 13;
};

}  // namespace orvo
