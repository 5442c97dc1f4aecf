// Shows the toolbar download's skip or failure dialog with English or German
// texts, for screenshots: orvo-skipdialogdemo skip|failure [de]
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "vendor/SkipDialogForm.h"
#include "win/Application.h"

using namespace orvo;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  // args holds the words after the program name, so it is empty when the demo is started without
  // arguments.
  std::vector<std::wstring> args(argv + 1, argv + argc);
  // CommandLineToArgvW returns the pointers and strings as one block, so a single LocalFree
  // releases both; args already holds its own copies.
  LocalFree(argv);
  // Any other first word, or none, leads to the skip dialog.
  const bool failure = !args.empty() && args[0] == L"failure";
  // The language counts only as the second argument: "failure de" is German, while "de" alone
  // gives the English skip dialog.
  const bool german = args.size() > 1 && args[1] == L"de";
  TApplication& app = TApplication::Instance();
  app.Initialize();
  TSkipDialogTexts t;
  if (german) {
    t.Caption = failure ? L"Google Toolbar: Installation fehlgeschlagen" : L"Installation der Google Toolbar \u00fcberspringen?";
    t.Message = failure ? L"Die Google Toolbar konnte nicht installiert werden. Vexil wird wie gewohnt auf Ihrem "
                          L"Computer installiert."
                        : L"M\u00f6chten Sie die Installation der Google Toolbar wirklich \u00fcberspringen? Die Google "
                          L"Toolbar wird dann nicht auf Ihrem Computer installiert.";
    t.Continue = L"Weiter";
    t.Skip = L"\u00dcberspringen";
  } else {
    t.Caption = failure ? L"Google Toolbar Install Failed" : L"Skip Google Toolbar Installation?";
    t.Message = failure ? L"Google Toolbar could not be installed. Vexil will be installed on your computer as normal"
                        : L"Are you sure you want to Skip the Google Toolbar installation? Google Toolbar will not be "
                          L"installed on your computer";
    t.Continue = L"Continue";
    t.Skip = L"Skip";
  }
  // The OK text is the same in both languages, so it is set once outside the branches.
  t.Ok = L"OK";
  if (failure)
    ShowFailureModal(t);
  else
    AskSkipModal(t);
  // The exit code is 0 whichever dialog was shown.
  return 0;
}
