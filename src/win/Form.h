// Top-level forms: border styles, client size, modal and modeless showing,
// default and cancel buttons, close query, focus kept across activation.
#pragma once
#include "win/Control.h"

namespace orvo {

class TButton;

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

class TForm : public TControl {
  ORVO_CLASS_INFO
public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle s);
  unsigned BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(unsigned b);
  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetClientWidth(int w) { SetClientSize(w, ClientHeight()); }
  void SetClientHeight(int h) { SetClientSize(ClientWidth(), h); }
  void SetClientSize(int w, int h);
  void SetBounds(int l, int t, int w, int h) override;
  void SetIcon(HICON icon);

  void SetVisible(bool v) override;
  int ShowModal();
  bool Modal() const { return modal_; }
  void Close();
  virtual bool CloseQuery();
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int r) { modalResult_ = r; }

  TControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TControl* c);
  // The button Enter clicks and the one Escape clicks (visible and enabled ones only).
  TButton* DefaultButton() const;
  TButton* CancelButton() const;

  TCloseQueryEvent OnCloseQuery;
  TCloseEvent OnClose;
  TNotifyEvent OnShow, OnHide, OnActivate, OnDeactivate;

  // Keyboard handling before dispatch: accelerators of the layer's own
  // controls, then the system's dialog manager (Tab, Enter, Escape, mnemonics).
  virtual bool PreTranslateMessage(MSG& msg);

protected:
  void CreateParams(TCreateParams& p) override;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  virtual void DoShow();
  void Notification(TComponent* going) override;
  void FocusFirstControl();

private:
  void FrameSize(int& dw, int& dh) const;
  DWORD StyleFor() const;
  DWORD ExStyleFor() const;

  TBorderStyle borderStyle_ = bsSizeable;
  unsigned borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  int clientW_ = 0, clientH_ = 0;
  bool modal_ = false;
  int modalResult_ = 0;
  TControl* activeControl_ = nullptr;
  HWND savedFocus_ = nullptr;
  HICON icon_ = nullptr;
};

}  // namespace orvo
