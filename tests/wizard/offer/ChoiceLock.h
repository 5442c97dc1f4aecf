// The toolbar offer's stored choice ("GTDefault") is one registry value of
// the user, read when a wizard shows and written when it leaves the offer
// page: test processes that run at the same time take turns with it.
#pragma once
#include <windows.h>

namespace orvo::test {

class TChoiceLock {
public:
  TChoiceLock() : mutex_(CreateMutexA(nullptr, FALSE, "OrvoTest-Vexil-Toolbars-Installer")) {
    if (mutex_) WaitForSingleObject(mutex_, 120000);
  }
  ~TChoiceLock() {
    if (!mutex_) return;
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
  TChoiceLock(const TChoiceLock&) = delete;
  TChoiceLock& operator=(const TChoiceLock&) = delete;

private:
  HANDLE mutex_;
};

}  // namespace orvo::test
