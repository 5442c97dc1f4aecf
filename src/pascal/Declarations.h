// What the engine makes known to scripts, as Pascal text: the compiler checks
// calls against it at build time and the runtime binds the same names at load.
#pragma once
#include <string>
#include <vector>

namespace orvo::pascal {

// A property of an engine class. Type texts are Pascal type names ("Integer",
// "String", "TNotifyEvent", a class name); an indexed property lists the types
// of its index parameters.
struct TPropertyDecl {
  std::string name;
  std::string type;
  std::vector<std::string> indexTypes;
  bool canRead = true;
  bool canWrite = true;
  bool isDefault = false;  // the default (array) property: Obj[i]
};

struct TClassDecl {
  std::string name;    // e.g. "TWizardPage"
  std::string parent;  // empty for a root class
  std::vector<TPropertyDecl> properties;
  std::vector<std::string> methods;  // declaration texts: "function Add(const S: String): Integer;"
  // "constructor Create(AOwner: TComponent);": TFoo.Create(...) makes a new
  // object; a class without its own constructor inherits its parent's.
  std::vector<std::string> constructors = {};
};

struct TNativeDeclarations {
  // Type and constant declarations in Pascal ("type TMsgBoxType = (mbInformation, ...);"),
  // compiled before the script.
  std::string prelude;
  // Function declaration texts: "function GetIniInt(const Section, Key: String; ...): Longint;"
  std::vector<std::string> functions;
  std::vector<TClassDecl> classes;
  // Event functions the engine calls by name, as declaration texts: a script
  // routine with one of these names must have exactly this signature
  // (parameter and result types, var parameters). The engine's table of
  // events is SetupEventDeclarations() (EventDeclarations.h); the engine
  // registers it with TScriptRuntime::RegisterEvent or appends it here.
  std::vector<std::string> events;
};

// The name a declaration text registers: the text after the leading
// "function" or "procedure", cut at the first "(", else ":", else ";", trimmed.
std::string DeclarationName(const std::string& declText);

}  // namespace orvo::pascal
