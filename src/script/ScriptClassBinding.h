// The script classes of the UI layer, the wizard and its pages are bound by the
// wizard's library, which builds on this one: it installs its binding here when
// the program starts (InstallWizardScriptClasses). Without one the classes are
// declared but their members answer "Could not call proc" and the page and
// form factories say they are not available.
#pragma once
#include <functional>
#include <memory>

#include "pascal/Runtime.h"
#include "scriptapi/ScriptBinding.h"

namespace orvo {

class TScriptHost;

struct TScriptClassBinding {
  std::function<pascal::TMemberHandler(const pascal::TClassDecl&)> classHandler;
  // Adds (or replaces) implementations of the functions that need the classes.
  std::function<void(scriptapi::TScriptImplementations&, std::shared_ptr<TScriptHost>)> addFunctions;
};

void SetScriptClassBinding(TScriptClassBinding binding);
const TScriptClassBinding& ScriptClassBinding();

// The runtimes that hold engine objects: an engine object freed by its owner
// is marked freed in each of them, so later script access is a runtime error.
void AttachScriptRuntime(pascal::TScriptRuntime* rt);
void DetachScriptRuntime(pascal::TScriptRuntime* rt);
bool IsAttachedScriptRuntime(const pascal::TScriptRuntime* rt);
void NotifyScriptObjectFreed(void* ptr);

}  // namespace orvo
