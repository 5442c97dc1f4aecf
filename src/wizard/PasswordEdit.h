// An edit whose text can be masked.
#pragma once
#include "win/StdControls.h"

namespace orvo {

class TPasswordEdit : public TEdit {
  ORVO_CLASS_INFO
public:
  explicit TPasswordEdit(TComponent* owner);
  bool Password() const { return password_; }
  void SetPassword(bool p);

protected:
  void CreateParams(TCreateParams& p) override;

private:
  bool password_ = true;
};

}  // namespace orvo
