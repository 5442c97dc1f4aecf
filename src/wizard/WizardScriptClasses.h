// Binds the script classes to the UI layer, the wizard and the script pages,
// and implements the page and form factories and the form functions. Programs
// with a wizard call it once before creating a script runner.
#pragma once
#include <string>
#include <vector>

namespace orvo {

void InstallWizardScriptClasses();

// The members of the declared script classes that reach nothing: neither a
// member bound here nor a property of the class's property table
// ("TCLASS.MEMBER", upper-case). Empty when every declared name is bound.
std::vector<std::string> UnboundScriptClassMembers();

}  // namespace orvo
