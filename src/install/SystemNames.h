// The computer's and the user's names.
#pragma once
#include <windows.h>

#include <string>

namespace orvo {

std::string GetComputerNameString();  // empty on failure
std::string GetUserNameString();      // empty on failure

}  // namespace orvo
