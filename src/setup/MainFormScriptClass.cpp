// The main form as scripts see it: the MainForm function and its one method,
// ShowAboutBox (the window menu's About box). Bound beside the wizard's classes.
#include <windows.h>

#include "script/ScriptFunctions.h"  // before the script library's headers: it undoes windows.h's "pascal"

#include "base/Exception.h"
#include "setup/MainForm.h"
#include "setup/MainFormScriptClass.h"
#include "wizard/WizardScriptClasses.h"

namespace orvo {

void InstallMainFormScriptClass() {
  AddScriptClassMember("TMainForm", "ShowAboutBox", [](pascal::TNativeCall& c, pascal::TMemberKind) {
    auto* form = dynamic_cast<TMainForm*>(static_cast<TObject*>(c.Self()));
    if (!form) throw Exception("Type mismatch");
    form->ShowAbout();
  });
  AddScriptClassFunction("MAINFORM", [](pascal::TNativeCall& c) {
    TMainForm* form = MainForm();
    if (!form) throw Exception("An attempt was made to access MainForm before it has been created");
    SetScriptResultObject(c, form);
    return true;
  });
}

}  // namespace orvo
