// Hands the active language's messages to the system helpers, which name
// their messages through their own table (a separate unit: the two message
// enumerations share names).
#include "install/SetupMessages.h"

namespace orvo {

std::string ActiveSetupMessageText(int id);  // SetupSession.cpp

void InstallSessionMessageProvider() { SetSetupMessageProvider(&ActiveSetupMessageText); }

}  // namespace orvo
