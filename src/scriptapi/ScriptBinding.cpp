/*
 * Registers the prelude, events, classes and function table with a script runtime, and turns a
 * flat map of handlers into one dispatcher per function family. The check for functions without
 * implementation comes first, so a failed check leaves the runtime untouched. The table is then
 * grouped by family, leaving out names the runtime already has. At a call the dispatcher looks up
 * the name, checks the mode rule and runs the implementation.
 */
#include "scriptapi/ScriptBinding.h"

#include <memory>
#include <set>

#include "base/Exception.h"
#include "pascal/EventDeclarations.h"
#include "scriptapi/ScriptDeclarations.h"

namespace orvo::scriptapi {
namespace {

// Folds the names to upper case, the form in which they are compared with the names of the
// function table.
std::set<std::string> RegisteredNames(const pascal::TScriptRuntime& rt) {
  std::set<std::string> names;
  for (const std::string& d : rt.Declarations().functions) {
    std::string n = pascal::DeclarationName(d);
    for (char& c : n)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    names.insert(n);
  }
  return names;
}

// `row` points into the function table, which must therefore outlive the registered handlers.
struct TMember {
  const TScriptFunction* row;
  pascal::TNativeHandler impl;
};

}  // namespace

std::vector<std::string> UnboundScriptFunctions(const pascal::TScriptRuntime& rt, const TScriptImplementations& impls) {
  const std::set<std::string> registered = RegisteredNames(rt);
  std::vector<std::string> missing;
  for (const TScriptFunction& f : ScriptFunctionTable()) {
    std::string name = ScriptFunctionName(f);
    if (registered.count(name)) continue;
    auto it = impls.find(name);
    // An entry that holds an empty handler counts as missing too.
    if (it == impls.end() || !it->second) missing.push_back(name);
  }
  return missing;
}

void BindScriptFunctions(pascal::TScriptRuntime& rt, const TScriptImplementations& impls,
                         const TScriptBindOptions& options) {
  if (!options.missing) {
    std::vector<std::string> missing = UnboundScriptFunctions(rt, impls);
    if (!missing.empty()) {
      std::string list;
      for (const std::string& n : missing) list += (list.empty() ? "" : ", ") + n;
      throw Exception("The script runner cannot start: no implementation of " + list);
    }
  }
  rt.AddPrelude(ScriptPrelude());
  for (const std::string& e : pascal::SetupEventDeclarations()) rt.RegisterEvent(e);
  for (const pascal::TClassDecl& c : ScriptClassDeclarations()) {
    rt.RegisterClass(c, options.classHandler ? options.classHandler(c) : pascal::TMemberHandler());
  }
  const std::set<std::string> registered = RegisteredNames(rt);
  // family -> (name -> member)
  std::map<int, std::shared_ptr<std::map<std::string, TMember>>> families;
  std::map<int, std::vector<std::string>> familyDecls;
  for (const TScriptFunction& f : ScriptFunctionTable()) {
    std::string name = ScriptFunctionName(f);
    if (registered.count(name)) continue;
    pascal::TNativeHandler impl;
    auto it = impls.find(name);
    // The fallback is not null when it is needed: without options.missing, a name that lacks an
    // implementation has already caused the exception above.
    if (it != impls.end() && it->second) impl = it->second;
    else impl = options.missing(f, name);
    auto& fam = families[f.family];
    if (!fam) fam = std::make_shared<std::map<std::string, TMember>>();
    (*fam)[name] = TMember{&f, std::move(impl)};
    familyDecls[f.family].push_back(f.decl);
  }
  auto modeState = options.modeState;
  for (auto& [family, members] : families) {
    // The handler's copy of the shared pointer keeps the members alive after this function
    // returns.
    auto table = members;
    rt.RegisterFamily(familyDecls[family], [table, modeState](pascal::TNativeCall& call) -> bool {
      auto it = table->find(call.Name());
      // An empty handler, which options.missing may return, is treated like an unknown name.
      if (it == table->end() || !it->second.impl) return false;
      // Comes before the implementation, and asks for the state at each call, because the mode can
      // change after binding.
      CheckScriptModeRule(*it->second.row, call.Name(), modeState ? modeState() : TScriptModeState{});
      return it->second.impl(call);
    });
  }
}

}  // namespace orvo::scriptapi
