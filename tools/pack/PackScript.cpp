// orvo-pack script FILE.pas [--call NAME [ARG ...]]: compiles a script and
// optionally runs one of its functions with only the built-in routines and
// Log (writing to standard output), so package authors can check their code.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "PackCommand.h"
#include "base/StrFormat.h"
#include "pascal/Compiler.h"
#include "pascal/EventDeclarations.h"
#include "pascal/Runtime.h"

namespace orvo::pack {
namespace {

using namespace orvo::pascal;

const char kUsage[] =
    "usage: orvo-pack script FILE.pas [--call NAME [ARG ...]]\n"
    "  Compiles FILE.pas; errors are printed as FILE(LINE:COL): Error: TEXT (exit code 1).\n"
    "  --call runs the function or procedure NAME with the arguments (integers, true/false,\n"
    "  anything else is a string) and prints \"result: VALUE\"; a runtime error is printed\n"
    "  with its position (exit code 1). Scripts may call the built-in routines and Log(S).";

std::string ResultText(const TScriptRuntime& rt, int proc, const TValue& v) {
  uint8_t code = rt.Code().procs[static_cast<size_t>(proc)].result;
  switch (code) {
    case kTypeBool: return (v.tag == TTag::Int && (v.i & 0xFF) == 1) ? "true" : "false";
    case kTypeString: return v.tag == TTag::Str ? StrOf(v) : std::string();
    case kTypeChar: return std::string(1, static_cast<char>(v.i));
    case kTypeDouble: return Format("%.15g", v.d);
    default: return v.tag == TTag::Int ? std::to_string(v.i) : std::string("?");
  }
}

int RunScript(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fprintf(stderr, "%s\n", kUsage);
    return kExitUsage;
  }
  const std::string& file = args[0];
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "orvo-pack script: cannot open \"%s\"\n", file.c_str());
    return kExitFailure;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  TScriptRuntime rt;
  for (const std::string& d : SetupEventDeclarations()) rt.RegisterEvent(d);
  rt.RegisterFunction("procedure Log(S: String);", [](TNativeCall& c) {
    std::printf("%s\n", c.Str(0).c_str());
    return true;
  });
  std::string name = file.substr(file.find_last_of("/\\") + 1);
  TCompileResult res = CompileScript(ss.str(), name, rt.Declarations());
  if (!res.Ok()) {
    for (const auto& e : res.errors) std::fprintf(stderr, "%s\n", e.c_str());
    return kExitFailure;
  }
  if (args.size() < 2) {
    std::printf("compiled: %zu bytes of code, %zu bytes of debug information\n", res.code.size(), res.debugInfo.size());
    return kExitOk;
  }
  if (args[1] != "--call" || args.size() < 3) {
    std::fprintf(stderr, "%s\n", kUsage);
    return kExitUsage;
  }
  rt.Load(res.code);
  rt.LoadDebugInfo(res.debugInfo);
  int proc = rt.FindProc(args[2]);
  if (proc < 0) {
    std::fprintf(stderr, "Script error: Could not call proc \"%s\"\n", args[2].c_str());
    return kExitFailure;
  }
  const auto& params = rt.Code().procs[static_cast<size_t>(proc)].params;
  std::vector<TCallArg> callArgs;
  std::vector<std::unique_ptr<bool>> refs;
  for (size_t i = 3; i < args.size(); ++i) {
    const std::string& a = args[i];
    size_t k = i - 3;
    bool isVar = k < params.size() && (params[k] & kTypeVar);
    char* end = nullptr;
    long long v = std::strtoll(a.c_str(), &end, 10);
    if (a == "true" || a == "false") {
      if (isVar) {
        refs.push_back(std::make_unique<bool>(a == "true"));
        callArgs.push_back(TCallArg::BoolRef(refs.back().get()));
      } else {
        callArgs.push_back(TCallArg::Bool(a == "true"));
      }
    } else if (!a.empty() && end && !*end) {
      callArgs.push_back(TCallArg::Int(static_cast<int32_t>(v)));
    } else {
      callArgs.push_back(TCallArg::Str(a));
    }
  }
  try {
    TVar r = rt.Call(proc, callArgs);
    if (rt.Code().procs[static_cast<size_t>(proc)].IsFunction()) std::printf("result: %s\n", ResultText(rt, proc, r.Get()).c_str());
    for (size_t i = 0, k = 0; i < callArgs.size(); ++i)
      if (callArgs[i].kind == TCallArg::kBoolRef) std::printf("var %zu: %s\n", i + 1, *refs[k++] ? "true" : "false");
  } catch (const EScriptError& e) {
    std::fprintf(stdout, "Runtime Error (at %u:%u): %s\n", e.Proc(), e.Pos(), e.Message().c_str());
    uint32_t line, col;
    if (rt.Debug() && rt.Debug()->FindLine(e.Proc(), e.Pos(), line, col))
      std::fprintf(stdout, "  at %s(%u:%u)\n", name.c_str(), line, col);
    return kExitFailure;
  }
  return kExitOk;
}

const TPackCommandRegistration kRegistration({"script", "compile a script and optionally call one of its functions", kUsage, RunScript});

}  // namespace
}  // namespace orvo::pack
