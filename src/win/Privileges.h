// The user's rights, as setup and the uninstaller test them at start-up.
#pragma once

namespace orvo {

// Member of the built-in Administrators group (always true on Windows 95/98/Me).
bool IsAdminLoggedOn();
// Member of the built-in Power Users group, or an administrator.
bool IsPowerUserLoggedOn();

}  // namespace orvo
