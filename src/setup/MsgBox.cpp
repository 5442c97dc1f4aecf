#include "setup/MsgBox.h"

#include "base/StrFormat.h"
#include "base/Utf.h"
#include "setup/Logging.h"

namespace orvo {

bool SuppressMsgBoxes = false;

namespace {

struct TTypeInfo {
  UINT icon;
  const char* defaultCaption;
};
const TTypeInfo kTypes[] = {
    {MB_ICONINFORMATION, "Information"},
    {MB_ICONQUESTION, "Confirm"},
    {MB_ICONEXCLAMATION, "Error"},
    {MB_ICONSTOP, "Error"},
};

std::string& CaptionSlot(TMsgBoxType type) {
  static std::string slots[4];
  return slots[static_cast<int>(type) & 3];
}

int SystemMessageBox(const std::wstring& text, const std::wstring& caption, UINT flags) {
  return ::MessageBoxW(nullptr, text.c_str(), caption.c_str(), flags);
}
TMessageBoxFn g_messageBox = &SystemMessageBox;

// The part both logged wrappers share; `show` puts up the box.
template <typename Show>
int LoggedBox(const std::string& text, UINT buttons, bool suppressible, int defaultAnswer, const char* failedLine,
              Show show) {
  if (suppressible && SuppressMsgBoxes) {
    LogFmt("Defaulting to %s for suppressed message box (%s):\r\n%s", ButtonName(defaultAnswer),
           ButtonSetName(buttons), text);
    return defaultAnswer;
  }
  LogFmt("Message box (%s):\r\n%s", ButtonSetName(buttons), text);
  int answer = show();
  if (answer != 0) LogFmt("User chose %s.", ButtonName(answer));
  else Log(failedLine);
  return answer;
}

}  // namespace

void SetMessageBoxCaption(TMsgBoxType type, const char* text) {
  CaptionSlot(type) = text ? text : "";
}

std::string MessageBoxCaption(TMsgBoxType type) {
  const auto& slot = CaptionSlot(type);
  return !slot.empty() ? slot : kTypes[static_cast<int>(type) & 3].defaultCaption;
}

std::string ButtonName(int answer) {
  switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    case 10: return "Try Again";  // IDTRYAGAIN
    case 11: return "Continue";   // IDCONTINUE
    default: return Format("%d", answer);
  }
}

std::string ButtonSetName(UINT flags) {
  static const char* const kNames[] = {"OK",     "OK/Cancel",    "Abort/Retry/Ignore",       "Yes/No/Cancel",
                                       "Yes/No", "Retry/Cancel", "Cancel/Try Again/Continue"};
  UINT set = flags & 0x0F;
  return set < 7 ? kNames[set] : Format("%u", set);
}

void SetMessageBoxFunction(TMessageBoxFn fn) { g_messageBox = fn ? fn : &SystemMessageBox; }

int AppMessageBox(const std::string& text, const std::string& caption, UINT flags) {
  return g_messageBox(Utf8ToWide(text), Utf8ToWide(caption), flags);
}

int MsgBox(const std::string& text, const std::string& caption, TMsgBoxType type, UINT buttons) {
  const std::string c = caption.empty() ? MessageBoxCaption(type) : caption;
  return AppMessageBox(text, c, buttons | kTypes[static_cast<int>(type) & 3].icon);
}

int LoggedAppMessageBox(const std::string& text, const std::string& caption, UINT flags, bool suppressible,
                        int defaultAnswer) {
  return LoggedBox(text, flags, suppressible, defaultAnswer, "AppMessageBox failed.",
                   [&] { return AppMessageBox(text, caption, flags); });
}

int LoggedMsgBox(const std::string& text, const std::string& caption, TMsgBoxType type, UINT buttons,
                 bool suppressible, int defaultAnswer) {
  return LoggedBox(text, buttons, suppressible, defaultAnswer, "MsgBox failed.",
                   [&] { return MsgBox(text, caption, type, buttons); });
}

}  // namespace orvo
