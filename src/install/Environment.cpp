/*
 * Broadcasts the change with a timeout, so an unresponsive window cannot block the caller forever.
 */
#include "install/Environment.h"

namespace orvo {

void BroadcastEnvironmentChange() {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("Environment"), SMTO_ABORTIFHUNG,
                      5000, &result);
}

}  // namespace orvo
