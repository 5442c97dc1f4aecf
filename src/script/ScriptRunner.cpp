#include <windows.h>

#include "script/ScriptRunner.h"

#include <cctype>
#include <map>

#include "base/StrFormat.h"

namespace orvo {

using pascal::EScriptError;
using pascal::TCallArg;
using pascal::TNativeCall;
using pascal::TVar;

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Calls a stdcall function with n 32-bit arguments.
uint32_t CallStdcall(FARPROC fn, const uint32_t* a, size_t n) {
  using F0 = uint32_t(WINAPI*)();
  using F1 = uint32_t(WINAPI*)(uint32_t);
  using F2 = uint32_t(WINAPI*)(uint32_t, uint32_t);
  using F3 = uint32_t(WINAPI*)(uint32_t, uint32_t, uint32_t);
  using F4 = uint32_t(WINAPI*)(uint32_t, uint32_t, uint32_t, uint32_t);
  using F5 = uint32_t(WINAPI*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
  using F6 = uint32_t(WINAPI*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
  using F7 = uint32_t(WINAPI*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
  using F8 = uint32_t(WINAPI*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
  using F9 = uint32_t(WINAPI*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
  using F10 = uint32_t(WINAPI*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
  auto p = reinterpret_cast<void*>(fn);
  switch (n) {
    case 0: return reinterpret_cast<F0>(p)();
    case 1: return reinterpret_cast<F1>(p)(a[0]);
    case 2: return reinterpret_cast<F2>(p)(a[0], a[1]);
    case 3: return reinterpret_cast<F3>(p)(a[0], a[1], a[2]);
    case 4: return reinterpret_cast<F4>(p)(a[0], a[1], a[2], a[3]);
    case 5: return reinterpret_cast<F5>(p)(a[0], a[1], a[2], a[3], a[4]);
    case 6: return reinterpret_cast<F6>(p)(a[0], a[1], a[2], a[3], a[4], a[5]);
    case 7: return reinterpret_cast<F7>(p)(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    case 8: return reinterpret_cast<F8>(p)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    case 9: return reinterpret_cast<F9>(p)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    case 10: return reinterpret_cast<F10>(p)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
    default: throw Exception("DLL functions take at most 10 parameters");
  }
}

}  // namespace

// The DLLs imports have loaded, shared by the bindings (UnloadDLL frees one).
struct TScriptRunner::TDllState {
  struct TModule {
    HMODULE handle = nullptr;
    int generation = 0;  // bumped when unloaded, so bindings rebind
  };
  std::map<std::string, TModule> modules;  // upper-case DLL name
  DWORD lastError = 0;
  ~TDllState() {
    for (auto& m : modules)
      if (m.second.handle) FreeLibrary(m.second.handle);
  }
  HMODULE Load(const std::string& dll, int& generation) {
    TModule& m = modules[Upper(dll)];
    if (!m.handle) m.handle = LoadLibraryA(dll.c_str());
    generation = m.generation;
    return m.handle;
  }
  void Unload(const std::string& dll) {
    auto it = modules.find(Upper(dll));
    if (it == modules.end()) return;
    if (it->second.handle) FreeLibrary(it->second.handle);
    it->second.handle = nullptr;
    ++it->second.generation;
  }
  int Generation(const std::string& dll) {
    auto it = modules.find(Upper(dll));
    return it == modules.end() ? -1 : it->second.generation;
  }
};

TScriptRunner::TScriptRunner() : rt_(new pascal::TScriptRuntime), dlls_(std::make_shared<TDllState>()) {
  rt_->SetDllImporter([this](const std::string& text) { return ImportDll(text); });
  std::weak_ptr<TDllState> dlls = dlls_;
  rt_->RegisterFunction("procedure UnloadDLL(Name: String);", [dlls](TNativeCall& c) {
    if (auto d = dlls.lock()) d->Unload(c.Str(0));
    return true;
  });
  rt_->RegisterFunction("function DLLGetLastError: Longint;", [dlls](TNativeCall& c) {
    auto d = dlls.lock();
    c.SetResultInt(d ? static_cast<int32_t>(d->lastError) : 0);
    return true;
  });
  rt_->SetLineHook([this](uint32_t proc, uint32_t pos, bool paused) {
    bool stepOver = false, handled;
    if (paused_ || paused) {
      handled = DebugPausedHook ? DebugPausedHook(proc, pos, stepOver) : false;
      handled = handled || paused_;
    } else {
      handled = DebugLineHook ? DebugLineHook(proc, pos, stepOver) : false;
    }
    if (handled) rt_->SetDebugMode(stepOver ? pascal::TDebugMode::StepOver : pascal::TDebugMode::StepInto);
  });
  rt_->SetExceptionHook([this](const EScriptError& e) {
    if (!rt_->Debug()) return;
    if (ScriptExceptionHook) ScriptExceptionHook(e.Message(), e.Proc(), e.Pos());
    rt_->SetDebugMode(pascal::TDebugMode::StepInto);
  });
}

TScriptRunner::~TScriptRunner() = default;

pascal::TNativeHandler TScriptRunner::ImportDll(const std::string& importText) {
  std::string text = importText;
  bool delayLoad = false;
  if (DllNameHook) {
    if (text.compare(0, 4, "dll:") != 0) throw Exception("Cannot import " + text);
    size_t zero = text.find('\0', 4);
    if (zero == std::string::npos) throw Exception("Cannot import " + text);
    std::string dll = text.substr(4, zero - 4);
    DllNameHook(dll, delayLoad);
    text = "dll:" + dll + text.substr(zero);
  }
  // "dll:" + DLL + '\0' + function + '\0' + options
  size_t z1 = text.find('\0', 4);
  size_t z2 = z1 == std::string::npos ? std::string::npos : text.find('\0', z1 + 1);
  if (text.compare(0, 4, "dll:") != 0 || z2 == std::string::npos) throw Exception("Cannot import " + text);
  std::string dll = text.substr(4, z1 - 4);
  std::string func = text.substr(z1 + 1, z2 - z1 - 1);
  std::string options = Upper(text.substr(z2 + 1));
  if (options.find("DELAYLOAD") != std::string::npos) delayLoad = true;

  struct TBinding {
    std::string dll, func;
    FARPROC proc = nullptr;
    int generation = -2;
  };
  auto binding = std::make_shared<TBinding>();
  binding->dll = dll;
  binding->func = func;
  std::weak_ptr<TDllState> weak = dlls_;
  auto bind = [binding, weak]() -> FARPROC {
    auto d = weak.lock();
    if (!d) return nullptr;
    if (binding->proc && binding->generation == d->Generation(binding->dll)) return binding->proc;
    binding->proc = nullptr;
    if (binding->dll.empty()) return nullptr;
    int gen = 0;
    HMODULE h = d->Load(binding->dll, gen);
    if (!h) return nullptr;
    binding->proc = GetProcAddress(h, binding->func.c_str());
    binding->generation = gen;
    return binding->proc;
  };
  if (!delayLoad && !bind()) throw Exception(Format("Cannot import dll:%s@%s", func.c_str(), dll.c_str()));
  return [binding, bind, weak](TNativeCall& call) -> bool {
    FARPROC fn = bind();
    if (!fn) throw Exception(Format("Cannot import dll:%s@%s", binding->func.c_str(), binding->dll.c_str()));
    const auto& code = call.Runtime().Code();
    const pascal::TImport* imp = nullptr;
    for (const auto& i : code.imports)
      if (i.name == call.Name() && !i.dll.empty()) imp = &i;
    std::vector<uint32_t> words(call.Count());
    std::vector<std::string> strings(call.Count());
    std::vector<uint32_t> cells(call.Count());
    for (size_t i = 0; i < call.Count(); ++i) {
      uint8_t t = imp && i < imp->params.size() ? imp->params[i] : static_cast<uint8_t>(pascal::kTypeInt32);
      uint8_t base = t & ~pascal::kTypeVar;
      if (base == pascal::kTypeString) {
        strings[i] = call.Str(i);
        words[i] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(strings[i].c_str()));
      } else {
        uint32_t v = static_cast<uint32_t>(call.Int(i));
        if (base == pascal::kTypeBool) v = v ? 1 : 0;
        if (t & pascal::kTypeVar) {
          cells[i] = v;
          words[i] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cells[i]));
        } else {
          words[i] = v;
        }
      }
    }
    uint32_t r = CallStdcall(fn, words.data(), words.size());
    if (auto d = weak.lock()) d->lastError = GetLastError();
    for (size_t i = 0; i < call.Count(); ++i) {
      uint8_t t = imp && i < imp->params.size() ? imp->params[i] : static_cast<uint8_t>(pascal::kTypeInt32);
      if (!(t & pascal::kTypeVar)) continue;
      uint8_t base = t & ~pascal::kTypeVar;
      if (base == pascal::kTypeBool) call.SetVarBool(i, (cells[i] & 0xFF) != 0);
      else if (base == pascal::kTypeUInt32) call.SetVarInt(i, cells[i]);
      else call.SetVarInt(i, static_cast<int32_t>(cells[i]));
    }
    if (call.HasResult()) {
      uint8_t rt = imp ? imp->result : static_cast<uint8_t>(pascal::kTypeInt32);
      if (rt == pascal::kTypeBool) call.SetResultBool((r & 0xFF) != 0);
      else if (rt == pascal::kTypeString) call.SetResultStr(r ? reinterpret_cast<const char*>(static_cast<uintptr_t>(r)) : "");
      else if (rt == pascal::kTypeUInt32) call.SetResultInt(r);
      else if (rt == pascal::kTypeChar) call.SetResultInt(r & 0xFF);
      else call.SetResultInt(static_cast<int32_t>(r));
    }
    return true;
  };
}

void TScriptRunner::LoadScript(const std::string& compiledCode, const std::string& debugInfo) {
  try {
    rt_->Load(compiledCode);
  } catch (const Exception& e) {
    throw Exception(e.Message().empty() ? std::string("TScriptRunner.LoadScript failed") : e.Message());
  } catch (...) {
    throw Exception("TScriptRunner.LoadScript failed");
  }
  if (!debugInfo.empty()) {
    rt_->LoadDebugInfo(debugInfo);
    rt_->SetDebugging(true);
    rt_->SetDebugMode(pascal::TDebugMode::StepInto);
  }
}

bool TScriptRunner::HasFunction(const std::string& name) const { return rt_->HasFunction(name); }

bool TScriptRunner::Run(const std::string& name, const TScriptArgs& args, bool mustExist, TVar& result) {
  int proc = rt_->FindProc(name);
  if (proc < 0) {
    if (mustExist) throw Exception("Script error: Could not call proc");
    return false;
  }
  std::vector<TCallArg> callArgs;
  for (const TScriptArg& a : args) {
    switch (a.kind) {
      case TScriptArg::kInteger: callArgs.push_back(TCallArg::Int(a.i)); break;
      case TScriptArg::kBoolean: callArgs.push_back(TCallArg::Bool(a.b)); break;
      case TScriptArg::kBooleanRef: callArgs.push_back(TCallArg::BoolRef(a.ref)); break;
      case TScriptArg::kString: callArgs.push_back(TCallArg::Str(a.s)); break;
      default: throw Exception("TScriptRunner.SetPSExecParameters: Invalid type");
    }
  }
  try {
    result = rt_->Call(proc, callArgs);
  } catch (const EScriptError& e) {
    std::string prefix = Format("Runtime Error (at %u:%u):\r\n\r\n", e.Proc(), e.Pos());
    if (e.Original()) {
      try {
        std::rethrow_exception(e.Original());
      } catch (Exception& engine) {
        engine.SetMessage(prefix + engine.Message());
        throw;
      } catch (const std::exception& other) {
        throw Exception(prefix + Format("Exception \"%s\" at address %p", e.ExceptionClass().c_str(),
                                        static_cast<const void*>(&other)));
      }
    }
    throw Exception(prefix + e.Message());
  }
  return true;
}

void TScriptRunner::CallProcedure(const std::string& name, const TScriptArgs& args, bool mustExist) {
  TVar r;
  Run(name, args, mustExist, r);
}

bool TScriptRunner::CallBooleanFunction(const std::string& name, const TScriptArgs& args, bool mustExist,
                                        bool defaultResult) {
  TVar r;
  if (!Run(name, args, mustExist, r)) return defaultResult;
  const pascal::TValue& v = r.Get();
  return v.tag == pascal::TTag::Int && (v.i & 0xFF) == 1;
}

int32_t TScriptRunner::CallIntegerFunction(const std::string& name, const TScriptArgs& args, bool mustExist,
                                           int32_t defaultResult) {
  TVar r;
  if (!Run(name, args, mustExist, r)) return defaultResult;
  const pascal::TValue& v = r.Get();
  return v.tag == pascal::TTag::Int ? static_cast<int32_t>(v.i) : 0;
}

std::string TScriptRunner::CallStringFunction(const std::string& name, const TScriptArgs& args, bool mustExist,
                                              const std::string& defaultResult) {
  TVar r;
  if (!Run(name, args, mustExist, r)) return defaultResult;
  return r.Get().tag == pascal::TTag::Str ? pascal::StrOf(r.Get()) : std::string();
}

std::string TScriptRunner::DescribeVariable(int proc, uint32_t index, const std::string& fieldPath) const {
  return rt_->DescribeVariable(proc, index, fieldPath);
}

}  // namespace orvo
