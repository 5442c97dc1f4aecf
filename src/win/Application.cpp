/*
 * Keeps the program's single application object, whose hidden window owns the forms and receives
 * the timer messages. Run repeats HandleMessage until terminated_ is set; each message is offered
 * first to the form it belongs to and then dispatched normally. Exceptions from forms, timers and
 * the minimize hook are caught here and passed to HandleException, so none unwinds through a
 * system callback. The window belongs to the thread that first calls Handle, and the loop must run
 * on that thread.
 */
#include "win/Application.h"

#include <commctrl.h>
#include <objbase.h>

#include "base/Exception.h"
#include "base/Utf.h"
#include "win/Form.h"
#include "win/StdControls.h"

namespace orvo {

TApplication& TApplication::Instance() {
  static TApplication app;
  return app;
}

void TApplication::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof icc;
  icc.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS;
  InitCommonControlsEx(&icc);
  // CoInitialize also succeeds when COM was already set up on this thread, and each success needs
  // its own CoUninitialize; Finalize makes that call only if this flag is set.
  comInitialized_ = SUCCEEDED(CoInitialize(nullptr));
  cursors_[crHand] = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND));
  Handle();
}

void TApplication::Finalize() {
  if (comInitialized_) CoUninitialize();
  comInitialized_ = false;
}

HWND TApplication::Handle() {
  // Created on first use; a title or tool-window setting stored earlier is picked up here.
  if (!wnd_) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TApplication::AppWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvoApplication";
    RegisterClassExW(&wc);
    // Hidden; it owns the forms so that only the main form shows in the taskbar.
    wnd_ = CreateWindowExW(toolWindow_ ? WS_EX_TOOLWINDOW : 0, L"OrvoApplication", title_.c_str(),
                           WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }
  return wnd_;
}

void TApplication::SetTitle(const std::wstring& t) {
  title_ = t;
  if (wnd_) SetWindowTextW(wnd_, t.c_str());
}

void TApplication::SetToolWindow(bool on) {
  toolWindow_ = on;
  if (wnd_) {
    LONG ex = GetWindowLongW(wnd_, GWL_EXSTYLE);
    SetWindowLongW(wnd_, GWL_EXSTYLE, on ? (ex | WS_EX_TOOLWINDOW) : (ex & ~WS_EX_TOOLWINDOW));
  }
}

HWND TApplication::OwnerWindowFor(TControl* form) {
  return Handle();
}

void TApplication::Minimize() {
  HWND wnd = Handle();
  // A second call would find the minimized window visible and lose the note that it had been
  // hidden.
  if (IsIconic(wnd)) return;
  hiddenBeforeMinimize_ = !IsWindowVisible(wnd);
  ShowWindow(wnd, SW_MINIMIZE);
}

LRESULT CALLBACK TApplication::AppWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE) {
    TApplication& app = Instance();
    const LRESULT r = DefWindowProcW(wnd, msg, wp, lp);
    const bool minimized = IsIconic(wnd) != FALSE;
    // WM_SIZE also comes for other size changes; only a real switch between minimized and restored
    // goes further.
    if (minimized != app.minimized_) {
      app.minimized_ = minimized;
      // A window that only showed for its taskbar button goes back to hiding.
      if (!minimized && app.hiddenBeforeMinimize_) {
        // Cleared first, because ShowWindow can send messages back into this procedure.
        app.hiddenBeforeMinimize_ = false;
        ShowWindow(wnd, SW_HIDE);
      }
      try {
        if (app.OnMinimizedChange) app.OnMinimizedChange();
      } catch (...) {
        app.HandleException(std::current_exception());
      }
    }
    return r;
  }
  if (msg == WM_TIMER) {
    TApplication& app = Instance();
    // A WM_TIMER already queued when its timer is removed finds no entry here and does nothing.
    auto it = app.timers_.find(wp);
    if (it != app.timers_.end()) {
      try {
        // The iterator is not touched after Fire, which may remove its own timer.
        it->second->Fire();
      } catch (...) {
        app.HandleException(std::current_exception());
      }
      return 0;
    }
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

UINT_PTR TApplication::AddTimer(TTimer* t, UINT interval) {
  // Numbers only count up, so a late message of a removed timer cannot reach a newer one.
  UINT_PTR id = nextTimer_++;
  timers_[id] = t;
  SetTimer(Handle(), id, interval, nullptr);
  return id;
}

void TApplication::RemoveTimer(UINT_PTR id) {
  if (wnd_) KillTimer(wnd_, id);
  timers_.erase(id);
}

bool TApplication::ProcessMessage(MSG& msg) {
  // True means that a message was taken, WM_QUIT included; false means an empty queue.
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  bool handled = false;
  if (msg.hwnd) {
    try {
      if (auto* form = dynamic_cast<TForm*>(TControl::FromHandle(GetAncestor(msg.hwnd, GA_ROOT))))
        handled = form->PreTranslateMessage(msg);
    } catch (...) {
      HandleException(std::current_exception());
      // A message whose handling threw is not dispatched as well.
      handled = true;
    }
  }
  if (!handled) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

void TApplication::HandleMessage() {
  MSG msg;
  // After a wait the new message is still queued; the next call takes it.
  if (!ProcessMessage(msg)) WaitMessage();
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (ProcessMessage(msg)) {
  }
}

void TApplication::Run() {
  if (mainForm_) mainForm_->Show();
  while (!terminated_) HandleMessage();
}

void TApplication::Terminate() {
  // Only the first call posts WM_QUIT; Run itself stops at its next look at the flag.
  if (!terminated_) PostQuitMessage(0);
  terminated_ = true;
}

HCURSOR TApplication::Cursor(int id) const {
  auto it = cursors_.find(id);
  return it == cursors_.end() ? nullptr : it->second;
}

void TApplication::HandleException(std::exception_ptr e) {
  // This also drops exceptions raised by timers while the message box below is open.
  if (inHandler_) return;  // a failing handler must not recurse
  inHandler_ = true;
  try {
    if (OnException) {
      OnException(e);
    } else {
      try {
        // Rethrown to sort it by type; clauses are tried in order, so EAbort stays first.
        std::rethrow_exception(e);
      } catch (const EAbort&) {
      } catch (const std::exception& ex) {
        MessageBoxW(nullptr, Utf8ToWide(ex.what()).c_str(), title_.c_str(), MB_OK | MB_ICONSTOP);
      } catch (...) {
        MessageBoxW(nullptr, L"Unknown exception", title_.c_str(), MB_OK | MB_ICONSTOP);
      }
    }
  } catch (...) {
  }
  inHandler_ = false;
}

}  // namespace orvo
