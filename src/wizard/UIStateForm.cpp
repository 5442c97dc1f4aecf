/*
 * Sets whether focus rectangles and accelerator underlines are visible: the system setting decides
 * when the form is shown, and keyboard use brings them out later.
 */
#include "wizard/UIStateForm.h"

namespace orvo {

const TClassInfo& TUIStateForm::StaticClass() {
  static const TClassInfo info("TUIStateForm", &TForm::StaticClass());
  return info;
}

TUIStateForm::TUIStateForm(TComponent* owner) : TForm(owner) {}

void TUIStateForm::ChangeUIState(WORD action, WORD flags) {
  if (HWND w = HandleIfAllocated()) SendMessageW(w, WM_CHANGEUISTATE, MAKEWPARAM(action, flags), 0);
}

void TUIStateForm::DoShow() {
  BOOL cues = FALSE;
  SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0);
  // The flags name what is hidden, so clearing them shows the cues.
  ChangeUIState(cues ? UIS_CLEAR : UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL);
  TForm::DoShow();
}

bool TUIStateForm::PreTranslateMessage(MSG& msg) {
  if (msg.message == WM_KEYDOWN) {
    switch (msg.wParam) {
      case VK_TAB:
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN: ChangeUIState(UIS_CLEAR, UISF_HIDEFOCUS); break;
    }
  } else if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_MENU) {
    // Alt brings out the underlines too; the navigation keys above reveal only the focus.
    ChangeUIState(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL);
  }
  return TForm::PreTranslateMessage(msg);
}

}  // namespace orvo
