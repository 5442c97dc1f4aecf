// orvo-pack script FILE.pas [--windows VERSION] [--call NAME [ARG ...]]:
// compiles a script against the engine's declaration table and optionally runs
// one of its functions. The support functions that need no system calls
// (strings, conversions, paths, version tests, formatting) run here as in the
// engine, Log writes to standard output, and a function that needs Windows
// raises "NAME" needs Windows, so package authors can test their logic on the
// build machine.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "PackCommand.h"
#include "base/StrFormat.h"
#include "pascal/Compiler.h"
#include "pascal/Runtime.h"
#include "scriptapi/PortableScriptFunctions.h"
#include "scriptapi/ScriptFunctionTable.h"
#include "scriptapi/ScriptVersionTest.h"

namespace orvo::pack {
namespace {

using namespace orvo::pascal;

const char kUsage[] =
    "usage: orvo-pack script FILE.pas [--windows VERSION] [--save-code OUT] [--call NAME [ARG ...]]\n"
    "  Compiles FILE.pas against the engine's declarations; errors are printed as\n"
    "  FILE(LINE:COL): Error: TEXT (exit code 1).\n"
    "  --call runs the function or procedure NAME with the arguments (integers, true/false,\n"
    "  anything else is a string) and prints \"result: VALUE\"; a runtime error is printed\n"
    "  with its position (exit code 1). The support functions that need no system calls\n"
    "  run as in the engine and Log(S) prints S; the others raise an error naming them.\n"
    "  --windows VERSION gives the version functions a system to test against:\n"
    "  \"nt:MAJOR.MINOR.BUILD[:SP]\" or \"9x:MAJOR.MINOR.BUILD\", e.g. nt:5.1.2600:2.";

// "nt:5.1.2600:2" or "9x:4.10.2222".
bool ParseWindowsOption(const std::string& text, TWindowsVersionInfo& out) {
  unsigned major = 0, minor = 0, build = 0, sp = 0;
  char platform[3] = {};
  // The result counts the converted fields: "nt:5.1.2600" gives 4 and "nt:5.1.2600:2" gives 5, so
  // anything below 4 lacks a required part. The width 2 leaves room for the terminator in
  // platform.
  int n = std::sscanf(text.c_str(), "%2[a-z0-9]:%u.%u.%u:%u", platform, &major, &minor, &build, &sp);
  std::string p = platform;
  if (n < 4 || (p != "nt" && p != "9x") || major > 255 || minor > 255 || build > 65535 || sp > 255) return false;
  // A fifth field is a service pack, which is accepted for nt alone.
  if (p == "9x" && n == 5) return false;
  out.IsNT = p == "nt";
  out.Version = MakeWindowsVersion(major, minor, build);
  // The service pack goes into the high byte, so 2 is stored as 0x0200; the limit of 255 above
  // keeps it within 16 bits. out is written only after the checks have passed.
  out.ServicePack = static_cast<uint16_t>(sp << 8);
  return true;
}

// Formats by the result type the procedure declares, then checks that the value's tag fits it. A
// mismatch gives "false", an empty string or "?", depending on the type.
std::string ResultText(const TScriptRuntime& rt, int proc, const TValue& v) {
  uint8_t code = rt.Code().procs[static_cast<size_t>(proc)].result;
  switch (code) {
    // Looks at the low byte alone, which must be exactly 1: 0x101 prints "true", 2 prints "false".
    case kTypeBool: return (v.tag == TTag::Int && (v.i & 0xFF) == 1) ? "true" : "false";
    case kTypeString: return v.tag == TTag::Str ? StrOf(v) : std::string();
    case kTypeChar: return std::string(1, static_cast<char>(v.i));
    case kTypeDouble: return Format("%.15g", v.d);
    default: return v.tag == TTag::Int ? std::to_string(v.i) : std::string("?");
  }
}

// Options are recognized by position: --windows, then --save-code, then --call. Each of the first
// two is erased with its value once read, so the next is again expected at index 1. What remains
// is the file at 0, --call at 1, the procedure name at 2 and its arguments from 3.
int RunScript(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fprintf(stderr, "%s\n", kUsage);
    return kExitUsage;
  }
  std::vector<std::string> rest(args.begin(), args.end());
  auto ctx = std::make_shared<scriptapi::TPortableScriptContext>();
  ctx->log = [](const std::string& s) { std::printf("%s\n", s.c_str()); };
  if (rest.size() >= 3 && rest[1] == "--windows") {
    if (!ParseWindowsOption(rest[2], ctx->windowsVersion)) {
      std::fprintf(stderr, "orvo-pack script: bad --windows value \"%s\"\n%s\n", rest[2].c_str(), kUsage);
      return kExitUsage;
    }
    ctx->hasWindowsVersion = true;
    // Removes indexes 1 and 2, the option and its value; the end iterator is exclusive.
    rest.erase(rest.begin() + 1, rest.begin() + 3);
  }
  // The compiled code and its debug information as files (OUT and
  // OUT.debuginfo), for a debugger to hand to the uninstaller.
  std::string saveCode;
  if (rest.size() >= 3 && rest[1] == "--save-code") {
    saveCode = rest[2];
    rest.erase(rest.begin() + 1, rest.begin() + 3);
  }
  const std::vector<std::string>& args2 = rest;
  const std::string& file = args2[0];
  // Binary mode hands the compiler the bytes as stored, without line-ending translation.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "orvo-pack script: cannot open \"%s\"\n", file.c_str());
    return kExitFailure;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  TScriptRuntime rt;
  scriptapi::TScriptImplementations impls;
  scriptapi::AddPortableScriptFunctions(impls, ctx);
  scriptapi::TScriptBindOptions options;
  // Supplies a handler that raises when it is called, not when it is bound, so a script that
  // mentions a Windows function can still compile and run along paths that avoid it. The handler
  // holds its own copies of name and version because it outlives this lambda's locals.
  options.missing = [](const scriptapi::TScriptFunction& f, const std::string& upperName) -> TNativeHandler {
    const std::string name = DeclarationName(f.decl);
    // These four get an extra hint in their error, since --windows supplies what they lack. The
    // names are compared in upper case.
    const bool version = upperName == "INSTALLONTHISVERSION" || upperName == "GETWINDOWSVERSION" ||
                         upperName == "GETWINDOWSVERSIONSTRING" || upperName == "USINGWINNT";
    return [name, version](TNativeCall&) -> bool {
      throw Exception("\"" + name + "\" needs Windows and is not available in orvo-pack script" +
                      (version ? std::string(" (give --windows VERSION)") : std::string()));
    };
  };
  // Binding comes before compiling because the compiler is given rt's declarations.
  scriptapi::BindScriptFunctions(rt, impls, options);
  // Keeps the part after the last slash or backslash: "src/a.pas" becomes "a.pas". Without a
  // separator, npos + 1 wraps to 0 and the whole name stays.
  std::string name = file.substr(file.find_last_of("/\\") + 1);
  TCompileResult res = CompileScript(ss.str(), name, rt.Declarations());
  if (!res.Ok()) {
    for (const auto& e : res.errors) std::fprintf(stderr, "%s\n", e.c_str());
    return kExitFailure;
  }
  if (!saveCode.empty()) {
    for (const auto& [path, bytes] : {std::pair{saveCode, &res.code}, std::pair{saveCode + ".debuginfo", &res.debugInfo}}) {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
      // A failed open is caught here too, because the stream then stays in its failed state
      // through the write.
      if (!out) {
        std::fprintf(stderr, "orvo-pack script: cannot write \"%s\"\n", path.c_str());
        return kExitFailure;
      }
    }
  }
  if (args2.size() < 2) {
    std::printf("compiled: %zu bytes of code, %zu bytes of debug information\n", res.code.size(), res.debugInfo.size());
    return kExitOk;
  }
  // Reached after compiling and saving, so a leftover or misplaced option is reported only once
  // the script has compiled.
  if (args2[1] != "--call" || args2.size() < 3) {
    std::fprintf(stderr, "%s\n", kUsage);
    return kExitUsage;
  }
  rt.Load(res.code);
  rt.LoadDebugInfo(res.debugInfo);
  int proc = rt.FindProc(args2[2]);
  if (proc < 0) {
    std::fprintf(stderr, "Script error: Could not call proc \"%s\"\n", args2[2].c_str());
    return kExitFailure;
  }
  const auto& params = rt.Code().procs[static_cast<size_t>(proc)].params;
  std::vector<TCallArg> callArgs;
  // Owns the variables behind var arguments. callArgs holds raw pointers to them, so each bool has
  // its own allocation, whose address stays put when the vector grows.
  std::vector<std::unique_ptr<bool>> refs;
  for (size_t i = 3; i < args2.size(); ++i) {
    const std::string& a = args2[i];
    size_t k = i - 3;
    // The bounds test comes first because the user may give more arguments than the procedure has
    // parameters.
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
    // k moves on only for reference arguments, keeping step with refs, while the printed number
    // counts every argument from 1. With the arguments 5 and true, the second being var, the line
    // starts with "var 2:".
    for (size_t i = 0, k = 0; i < callArgs.size(); ++i)
      if (callArgs[i].kind == TCallArg::kBoolRef) std::printf("var %zu: %s\n", i + 1, *refs[k++] ? "true" : "false");
  } catch (const EScriptError& e) {
    std::fprintf(stdout, "Runtime Error (at %u:%u): %s\n", e.Proc(), e.Pos(), e.Message().c_str());
    uint32_t line, col;
    // The source line is printed only when debug information is loaded and maps this position.
    if (rt.Debug() && rt.Debug()->FindLine(e.Proc(), e.Pos(), line, col))
      std::fprintf(stdout, "  at %s(%u:%u)\n", name.c_str(), line, col);
    return kExitFailure;
  }
  return kExitOk;
}

const TPackCommandRegistration kRegistration({"script", "compile a script and optionally call one of its functions", kUsage, RunScript});

}  // namespace
}  // namespace orvo::pack
