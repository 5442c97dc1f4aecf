// A form that manages keyboard cues: focus rectangles and accelerator
// underlines start as the system setting says and appear once the keyboard is used.
#pragma once
#include "win/Form.h"

namespace orvo {

class TUIStateForm : public TForm {
  ORVO_CLASS_INFO
public:
  explicit TUIStateForm(TComponent* owner);
  bool PreTranslateMessage(MSG& msg) override;

protected:
  void DoShow() override;
  void ChangeUIState(WORD action, WORD flags);
};

}  // namespace orvo
