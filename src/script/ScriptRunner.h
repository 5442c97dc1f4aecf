// TScriptRunner: the engine's hold on the package's compiled script. It loads
// the code, calls event functions by name with typed argument lists, turns
// script errors into engine exceptions with the "Runtime Error (at %d:%d):"
// prefix, resolves DLL imports through DllNameHook and forwards debugger events.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// windows.h defines "pascal" as a calling convention; the script library's
// namespace has that name.
#ifdef pascal
#undef pascal
#endif
#include "pascal/Runtime.h"
#include "script/ScriptArg.h"

namespace orvo {



class TScriptRunner {
public:
  // (DLL name in/out, delay-load flag out)
  using TDllNameHook = std::function<void(std::string& dllName, bool& delayLoad)>;
  // (procedure number, position, out step-over) -> whether the debugger handled the line
  using TDebugLineHook = std::function<bool(uint32_t proc, uint32_t pos, bool& stepOver)>;
  using TScriptExceptionHook = std::function<void(const std::string& text, uint32_t proc, uint32_t pos)>;

  TScriptRunner();
  ~TScriptRunner();
  TScriptRunner(const TScriptRunner&) = delete;
  TScriptRunner& operator=(const TScriptRunner&) = delete;

  TDllNameHook DllNameHook;
  TDebugLineHook DebugLineHook;
  TDebugLineHook DebugPausedHook;
  TScriptExceptionHook ScriptExceptionHook;

  // The runtime, for registering the support functions and classes before LoadScript.
  pascal::TScriptRuntime& Runtime() { return *rt_; }
  const pascal::TScriptRuntime& Runtime() const { return *rt_; }

  void LoadScript(const std::string& compiledCode, const std::string& debugInfo);
  bool HasFunction(const std::string& name) const;
  void CallProcedure(const std::string& name, const TScriptArgs& args, bool mustExist);
  bool CallBooleanFunction(const std::string& name, const TScriptArgs& args, bool mustExist, bool defaultResult);
  int32_t CallIntegerFunction(const std::string& name, const TScriptArgs& args, bool mustExist, int32_t defaultResult);
  std::string CallStringFunction(const std::string& name, const TScriptArgs& args, bool mustExist,
                                 const std::string& defaultResult);
  // proc < 0: a global; otherwise a local or parameter of that procedure when it is the current one.
  std::string DescribeVariable(int proc, uint32_t index, const std::string& fieldPath) const;

  // Paused mode: DebugPausedHook is asked for every line (set by the debugger client).
  void SetPaused(bool paused) { paused_ = paused; }

private:
  struct TDllState;
  // Runs the named procedure; false when it does not exist (and need not).
  bool Run(const std::string& name, const TScriptArgs& args, bool mustExist, pascal::TVar& result);
  pascal::TNativeHandler ImportDll(const std::string& importText);

  std::unique_ptr<pascal::TScriptRuntime> rt_;
  std::shared_ptr<TDllState> dlls_;
  bool paused_ = false;
};

}  // namespace orvo
