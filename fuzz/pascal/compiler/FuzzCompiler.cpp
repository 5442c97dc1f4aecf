// Source text in, compile; when it compiles, call every procedure without
// parameters under a step limit. Nothing may crash or hang.
#include <cstdint>
#include <string>

#include "pascal/Compiler.h"
#include "pascal/EventDeclarations.h"
#include "pascal/Runtime.h"

using namespace orvo::pascal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string src(reinterpret_cast<const char*>(data), size);
  TScriptRuntime rt;
  rt.RegisterFunction("procedure Log(S: String);", [](TNativeCall&) { return true; });
  for (const std::string& d : SetupEventDeclarations()) rt.RegisterEvent(d);
  TCompileResult c = CompileScript(src, "fuzz.pas", rt.Declarations());
  if (!c.Ok()) return 0;
  rt.Load(c.code);
  rt.LoadDebugInfo(c.debugInfo);
  rt.SetStepLimit(20000);
  for (size_t i = 0; i < rt.Code().procs.size(); ++i) {
    if (!rt.Code().procs[i].params.empty()) continue;
    try {
      rt.CallWith(static_cast<int>(i), {});
    } catch (const orvo::Exception&) {
    }
  }
  return 0;
}
