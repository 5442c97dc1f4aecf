// Restarting Windows at the end of an installation that needs it.
#pragma once
#include <string>

namespace orvo {

// Enables the shutdown privilege (NT family) and asks Windows to reboot; when
// either fails, shows message 66 in a warning box captioned with message 68.
void RebootComputer();

// The system calls used, replaceable so that tests decide without restarting anything.
struct TRebootApi {
  bool nt = true;
  bool (*enableShutdownPrivilege)() = nullptr;
  bool (*exitWindows)() = nullptr;  // the reboot request
  void (*showWarning)(const std::string& text, const std::string& caption) = nullptr;
};
TRebootApi SystemRebootApi();
// Null restores the system's.
void SetRebootApiForTest(const TRebootApi* api);

}  // namespace orvo
