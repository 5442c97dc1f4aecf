// Message boxes, and the logged wrappers every box of the engine goes
// through: they log the text and the answer, and in silent runs with
// suppression they answer with the caller's default without showing anything.
#pragma once
#include <windows.h>

#include <string>

namespace orvo {

// The types scripts also see; each adds an icon and has a caption slot.
enum TMsgBoxType { mbInformation, mbConfirmation, mbError, mbCriticalError };

// Set by setup initialization from "/SuppressMsgBoxes" with "/Silent" or
// "/VerySilent", and by the uninstaller for its own switches.
extern bool SuppressMsgBoxes;

// Replaces a type's caption slot (language activation fills them); null
// empties it, and the built-in default caption applies again.
void SetMessageBoxCaption(TMsgBoxType type, const char* text);
// The caption a box of this type gets when the caller gives none.
std::string MessageBoxCaption(TMsgBoxType type);

// "OK", "Cancel", ... for an answer; the number in decimal for any other.
std::string ButtonName(int answer);
// "OK", "OK/Cancel", ... for the low four bits of the flags; else the number.
std::string ButtonSetName(UINT flags);

// The system's Unicode message box, no owner window. Replaceable so that tests
// can answer boxes (null restores MessageBoxW).
using TMessageBoxFn = int (*)(const std::wstring& text, const std::wstring& caption, UINT flags);
void SetMessageBoxFunction(TMessageBoxFn fn);

// Both texts are UTF-8. Returns the answer, 0 when the box could not be shown.
int AppMessageBox(const std::string& text, const std::string& caption, UINT flags);
// The given caption if not empty, else the type's; `buttons` plus the type's icon.
int MsgBox(const std::string& text, const std::string& caption, TMsgBoxType type, UINT buttons);

// Pass `suppressible` = false for questions that must never be answered
// automatically: such a box is shown even in a silent run.
int LoggedAppMessageBox(const std::string& text, const std::string& caption, UINT flags, bool suppressible,
                        int defaultAnswer);
int LoggedMsgBox(const std::string& text, const std::string& caption, TMsgBoxType type, UINT buttons,
                 bool suppressible, int defaultAnswer);

}  // namespace orvo
