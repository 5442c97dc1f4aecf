// The check list's accessibility object: the system's standard object for the
// list window, with the check list's own roles, states and values on top.
// "oleacc.dll" is loaded when first needed.
#pragma once
#include <windows.h>

namespace orvo {

class TNewCheckListBox;

// Answers WM_GETOBJECT for the client area: true with the result when the
// object could be served; false to let the list box answer by default
// (also when "CreateStdAccessibleObject failed").
bool CheckListGetObject(TNewCheckListBox* list, HWND wnd, WPARAM wp, LPARAM lp, LRESULT& result);

// Roles and states the check list reports (MSAA constants).
constexpr long kRoleOutline = 35, kRoleStaticText = 41, kRoleCheckButton = 44, kRoleRadioButton = 45;
constexpr long kStateUnavailable = 0x1, kStateChecked = 0x10, kStateMixed = 0x20;

}  // namespace orvo
