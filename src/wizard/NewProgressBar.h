// A smooth progress bar whose window always runs from 0 to 65535, scaled from
// any integer range.
#pragma once
#include "win/Control.h"

namespace orvo {

class TNewProgressBar : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TNewProgressBar(TComponent* owner);
  int Min() const { return min_; }
  void SetMin(int v);
  int Max() const { return max_; }
  void SetMax(int v);
  int Position() const { return position_; }
  void SetPosition(int v);
  // What the window is given: MulDiv(Position - Min, 65535, Max - Min).
  int WindowPosition() const;

protected:
  void CreateParams(TCreateParams& p) override;
  void AfterCreateWnd() override;

private:
  int min_ = 0, max_ = 100, position_ = 0;
};

}  // namespace orvo
