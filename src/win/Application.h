// The application object: title, main form, message loop, pending-message
// processing, the exception hook, cursors, timers and the hidden window that
// owns every form.
#pragma once
#include <windows.h>

#include <exception>
#include <functional>
#include <map>
#include <string>

namespace orvo {

class TControl;
class TForm;
class TTimer;

constexpr int crDefault = 0;
constexpr int crHand = 1;  // the system's hand cursor, for scripts' links

class TApplication {
public:
  static TApplication& Instance();

  // Common controls, COM (kept for the check list's accessibility object) and
  // the hand cursor as cursor 1. Safe to call more than once.
  void Initialize();
  void Finalize();

  const std::wstring& Title() const { return title_; }
  void SetTitle(const std::wstring& t);
  TForm* MainForm() const { return mainForm_; }
  void SetMainForm(TForm* f) { mainForm_ = f; }
  // Very silent runs: no taskbar button for the program.
  void SetToolWindow(bool on);
  bool ToolWindow() const { return toolWindow_; }
  HWND Handle();

  // Runs the message loop until Terminate (or the main form closes).
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  void ResetTerminated() { terminated_ = false; }
  // Handles one message, waiting for one when none is queued.
  void HandleMessage();
  void ProcessMessages();

  // Every exception caught at a boundary the system called into ends here.
  // The engine installs its top-level handler as OnException; without one the
  // message is shown in a box (the silent abort shows nothing).
  std::function<void(std::exception_ptr)> OnException;
  void HandleException(std::exception_ptr e);

  HCURSOR Cursor(int id) const;
  void SetCursor(int id, HCURSOR c) { cursors_[id] = c; }

  // Minimizes the whole application: its window, and so every form it owns.
  // Restoring the window (its taskbar button) brings them back.
  void Minimize();
  // Runs whenever the application window becomes minimized or is restored.
  std::function<void()> OnMinimizedChange;

  // The window a new top-level form is owned by.
  HWND OwnerWindowFor(TControl* form);

  UINT_PTR AddTimer(TTimer* t, UINT interval);
  void RemoveTimer(UINT_PTR id);

private:
  TApplication() = default;
  bool ProcessMessage(MSG& msg);
  static LRESULT CALLBACK AppWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);

  std::wstring title_;
  TForm* mainForm_ = nullptr;
  HWND wnd_ = nullptr;
  bool toolWindow_ = false;
  bool terminated_ = false;
  bool initialized_ = false;
  bool comInitialized_ = false;
  bool inHandler_ = false;
  bool minimized_ = false;
  bool hiddenBeforeMinimize_ = false;
  std::map<int, HCURSOR> cursors_;
  std::map<UINT_PTR, TTimer*> timers_;
  UINT_PTR nextTimer_ = 1;
};

}  // namespace orvo
