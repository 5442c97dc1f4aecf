#include "setup/ScriptCodeRunner.h"

#include "install/ExtractTemporaryFile.h"
#include "base/Exception.h"
#include "script/DebugClient.h"
#include "script/DllNameHook.h"
#include "script/ScriptFunctions.h"
#include "script/ScriptRunner.h"
#include "setup/ExpandConst.h"
#include "setup/SetupScriptHost.h"

namespace orvo {

namespace {

class TScriptCodeRunner;
// The runner the debugger reads variables of (one script runs at a time).
TScriptCodeRunner* DebuggedRunner = nullptr;

class TScriptCodeRunner : public TSetupCodeRunner {
public:
  // The support functions are bound first: the runner refuses to start when a
  // declared function has no implementation.
  explicit TScriptCodeRunner(const std::string& code) {
    RegisterScriptFunctions(runner_, MakeSetupScriptHost());
    // Setup's DLL name rules; "files:" imports extract the package's file by
    // its file name into the temporary folder, as ExtractTemporaryFile does.
    TDllNameContext dllNames;
    dllNames.expandConst = [](const std::string& s) { return ExpandConst(s); };
    dllNames.tempDir = TempInstallDir;
    dllNames.extractFile = [](const std::string& fileName) { ExtractTemporaryFile(fileName); };
    runner_.DllNameHook = MakeDllNameHook(std::move(dllNames));
    if (DebugClientActive()) {
      AttachDebugger();
      runner_.LoadScript(code, DebugReplacementDebugInfo());
      DebuggedRunner = this;
    } else {
      runner_.LoadScript(code, "");
    }
  }
  ~TScriptCodeRunner() override {
    if (DebuggedRunner == this) DebuggedRunner = nullptr;
  }

  std::string Describe(const TDebugVariableRequest& r) const {
    const pascal::TScriptCode& code = runner_.Runtime().Code();
    if (r.kind == TDebugVarKind::Global) return runner_.DescribeVariable(-1, r.index, r.fieldPath);
    if (r.proc >= code.procs.size()) throw Exception("Invalid procedure number");
    const pascal::TProcCode& p = code.procs[r.proc];
    // Parameters come first among a procedure's slots; locals (a function's
    // Result first) follow them.
    const uint64_t slot = r.kind == TDebugVarKind::Param ? uint64_t(r.index) : p.params.size() + uint64_t(r.index);
    if ((r.kind == TDebugVarKind::Param && r.index >= p.params.size()) || slot >= p.nlocals)
      throw Exception("Invalid variable index");
    return runner_.DescribeVariable(static_cast<int>(r.proc), static_cast<uint32_t>(slot), r.fieldPath);
  }

  bool FunctionExists(const std::string& name) override { return runner_.HasFunction(name); }
  bool RunBooleanFunction(const std::string& name, const std::vector<std::string>& params, bool mustExist,
                          bool defaultResult) override {
    return runner_.CallBooleanFunction(name, Args(params), mustExist, defaultResult);
  }
  std::string RunStringFunction(const std::string& name, const std::vector<std::string>& params, bool mustExist,
                                const std::string& defaultResult) override {
    return runner_.CallStringFunction(name, Args(params), mustExist, defaultResult);
  }
  int RunIntegerFunction(const std::string& name, const std::vector<std::string>& params, bool mustExist,
                         int defaultResult) override {
    return runner_.CallIntegerFunction(name, Args(params), mustExist, defaultResult);
  }
  void RunProcedure(const std::string& name, const std::vector<std::string>& params, bool mustExist) override {
    runner_.CallProcedure(name, Args(params), mustExist);
  }
  bool RunCheckFunction(const std::string& name, const TExprParams& params) override {
    return runner_.CallBooleanFunction(name, Args(params), true, false);
  }
  void RunCheckProcedure(const std::string& name, const TExprParams& params) override {
    runner_.CallProcedure(name, Args(params), true);
  }
  void CallProcedure(const std::string& name, const TScriptArgs& args, bool mustExist) override {
    runner_.CallProcedure(name, args, mustExist);
  }
  bool CallBooleanFunction(const std::string& name, const TScriptArgs& args, bool mustExist,
                           bool defaultResult) override {
    return runner_.CallBooleanFunction(name, args, mustExist, defaultResult);
  }
  int CallIntegerFunction(const std::string& name, const TScriptArgs& args, bool mustExist, int defaultResult) override {
    return runner_.CallIntegerFunction(name, args, mustExist, defaultResult);
  }
  std::string CallStringFunction(const std::string& name, const TScriptArgs& args, bool mustExist,
                                 const std::string& defaultResult) override {
    return runner_.CallStringFunction(name, args, mustExist, defaultResult);
  }

private:
  // Line and error reports carry the source line the debug information gives.
  uint32_t SourceLine(uint32_t proc, uint32_t pos) const {
    uint32_t line = 0, col = 0;
    const pascal::TDebugInfo* info = runner_.Runtime().Debug();
    if (!info || !info->FindLine(proc, pos, line, col)) return 0;
    return line;
  }
  void AttachDebugger() {
    runner_.DebugLineHook = [this](uint32_t proc, uint32_t pos, bool& stepOver) {
      return DebugClientActive() && DebugNotifyLine(SourceLine(proc, pos), false, stepOver);
    };
    runner_.DebugPausedHook = [this](uint32_t proc, uint32_t pos, bool& stepOver) {
      return DebugClientActive() && DebugNotifyLine(SourceLine(proc, pos), true, stepOver);
    };
    runner_.ScriptExceptionHook = [this](const std::string& text, uint32_t proc, uint32_t pos) {
      if (DebugClientActive()) DebugNotifyException(text, SourceLine(proc, pos));
    };
  }

  // Calls without parameters pass the runner's single placeholder argument.
  static TScriptArgs Args(const std::vector<std::string>& params) {
    if (params.empty()) return {TScriptArg::Placeholder()};
    TScriptArgs args;
    for (const auto& p : params) args.push_back(TScriptArg::Str(p));
    return args;
  }
  static TScriptArgs Args(const TExprParams& params) {
    if (params.empty()) return {TScriptArg::Placeholder()};
    TScriptArgs args;
    for (const auto& p : params) {
      switch (p.kind) {
        case TExprParam::Kind::String: args.push_back(TScriptArg::Str(p.str)); break;
        case TExprParam::Kind::Integer: args.push_back(TScriptArg::Int(p.integer)); break;
        case TExprParam::Kind::Boolean: args.push_back(TScriptArg::Bool(p.boolean)); break;
      }
    }
    return args;
  }

  TScriptRunner runner_;
};

}  // namespace

std::string DescribeScriptVariable(const TDebugVariableRequest& request) {
  if (!DebuggedRunner) throw Exception("Cannot evaluate variable because [Code] isn't running yet");
  return DebuggedRunner->Describe(request);
}

std::unique_ptr<TSetupCodeRunner> MakeScriptCodeRunner(const std::string& compiledCode) {
  return std::make_unique<TScriptCodeRunner>(compiledCode);
}

}  // namespace orvo
