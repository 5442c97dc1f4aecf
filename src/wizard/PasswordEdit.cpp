/*
 * Masks an edit's text through ES_PASSWORD, a style applied while the window is created, so a
 * change of the flag takes effect by making the window again.
 */
#include "wizard/PasswordEdit.h"

namespace orvo {

const TClassInfo& TPasswordEdit::StaticClass() {
  static const TClassInfo info("TPasswordEdit", &TEdit::StaticClass(), [](TClassInfo& c) {
    c.Prop<TPasswordEdit>("Password", &TPasswordEdit::Password, &TPasswordEdit::SetPassword);
    c.Create = [](TComponent* owner) -> TObject* { return new TPasswordEdit(owner); };
  });
  return info;
}

TPasswordEdit::TPasswordEdit(TComponent* owner) : TEdit(owner) {}

void TPasswordEdit::CreateParams(TCreateParams& p) {
  TEdit::CreateParams(p);
  if (password_) p.Style |= ES_PASSWORD;
}

void TPasswordEdit::SetPassword(bool p) {
  if (p == password_) return;
  // Stored before RecreateWnd, because CreateParams reads it for the new window.
  password_ = p;
  RecreateWnd();  // the edit takes the password style only at creation
}

}  // namespace orvo
