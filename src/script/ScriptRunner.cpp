/*
 * Runs compiled scripts and connects them to native DLLs, debugger hooks and typed calls from the
 * engine. The constructor gives the runtime its importer and hooks; the importer turns an external
 * declaration into a handler that converts arguments to 32-bit words, calls the DLL under a fault
 * guard and copies results back. Loaded modules sit in one table owned by the runner; handlers
 * reach it weakly and look their function up again after an unload. A script must be loaded before
 * it is called, and calls go through Run, which turns script errors into engine exceptions that
 * name the position.
 */
#include <windows.h>

#include "script/ScriptRunner.h"

#include "script/ScriptClassBinding.h"

#include <excpt.h>
#include <intrin.h>

#include <cctype>
#include <map>
#include <utility>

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

// Calls a stdcall function with n 32-bit argument words (an Int64 takes two);
// the result is EDX:EAX, of which 32-bit results use the low half.
constexpr size_t kMaxDllWords = 32;

// Builds a function type with one uint32_t parameter for each index. The count must be exact,
// because a stdcall function removes its own arguments from the stack.
template <size_t... I>
uint64_t CallWords(FARPROC fn, const uint32_t* a, std::index_sequence<I...>) {
  using F = uint64_t(WINAPI*)(decltype(I, uint32_t())...);
  return reinterpret_cast<F>(reinterpret_cast<void*>(fn))(a[I]...);
}

// Turns the run-time count into a compile-time one by trying N = 0, 1, 2 and so on: with n = 3 the
// first three levels pass it on and the fourth calls CallWords with three words. The level N = 33
// only throws, which also ends the template recursion.
template <size_t N = 0>
uint64_t CallStdcall(FARPROC fn, const uint32_t* a, size_t n) {
  if constexpr (N > kMaxDllWords) {
    throw Exception("DLL functions take at most 32 words of parameters");
  } else {
    if (n == N) return CallWords(fn, a, std::make_index_sequence<N>());
    return CallStdcall<N + 1>(fn, a, n);
  }
}

// A fault inside a DLL function (an access violation, say) must not end the
// process: an exception frame around the call catches what the DLL itself
// did not handle, drops the frames above it and resumes after the call, and
// the script gets an exception it can handle.
struct TSehRecord {
  TSehRecord* prev;
  void* handler;
};
struct TDllCallGuard {
  TSehRecord record;  // first: the handler is given its address
  void* jump[5];      // __builtin_setjmp's buffer
  DWORD code = 0;
  void* address = nullptr;
};

// Only codes with both top bits set count as faults: 0xC0000005 passes the mask, while 0x80000003
// gives 0x80000000 and is left to the other handlers. The establisher is the address of the linked
// record, hence of the guard.
extern "C" EXCEPTION_DISPOSITION __cdecl DllFaultHandler(EXCEPTION_RECORD* rec, void* establisher, CONTEXT*, void*) {
  // unwinding passes, warnings and notices (breakpoints, debug output) are not ours
  if ((rec->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) || (rec->ExceptionCode & 0xC0000000u) != 0xC0000000u)
    return ExceptionContinueSearch;
  auto* g = static_cast<TDllCallGuard*>(establisher);
  g->code = rec->ExceptionCode;
  g->address = rec->ExceptionAddress;
  // Unlinks our record and those linked after it, since their stack frames vanish with the jump;
  // destructors and cleanup code inside the DLL do not run.
  __writefsdword(0, static_cast<DWORD>(reinterpret_cast<uintptr_t>(g->record.prev)));
  __builtin_longjmp(g->jump, 1);
}

// False when the DLL faulted (guard.code says how).
__attribute__((noinline)) bool GuardedCall(TDllCallGuard& g, FARPROC fn, const uint32_t* words, size_t n, uint64_t& result) {
  g.record.prev = reinterpret_cast<TSehRecord*>(static_cast<uintptr_t>(__readfsdword(0)));
  g.record.handler = reinterpret_cast<void*>(&DllFaultHandler);
  if (__builtin_setjmp(g.jump)) return false;  // the handler restored the frame chain
  __writefsdword(0, static_cast<DWORD>(reinterpret_cast<uintptr_t>(&g.record)));
  result = CallStdcall(fn, words, n);
  __writefsdword(0, static_cast<DWORD>(reinterpret_cast<uintptr_t>(g.record.prev)));
  return true;
}

bool IsBareName(const std::string& dll) { return dll.find_first_of("\\/:") == std::string::npos; }

// A DLL named without a folder is looked for in the system folders only:
// never in the folder of the running program (the package's own folder) or
// the current folder, where anybody could have put a DLL of that name.
HMODULE LoadScriptDll(const std::string& dll) {
  if (!IsBareName(dll)) return LoadLibraryA(dll.c_str());
  char dir[MAX_PATH];
  for (int pass = 0; pass < 2; ++pass) {
    // The system folder is tried first, then the Windows folder. The file must exist under the
    // exact name given, so my without .dll does not find my.dll, although LoadLibraryA would add
    // the extension.
    UINT n = pass == 0 ? GetSystemDirectoryA(dir, MAX_PATH) : GetWindowsDirectoryA(dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) continue;
    std::string path = std::string(dir, n);
    if (path.back() != '\\') path += '\\';
    path += dll;
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    if (HMODULE h = LoadLibraryA(path.c_str())) return h;
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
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
    // Creates the entry even if loading then fails; the null handle makes the next Load try again.
    TModule& m = modules[Upper(dll)];
    if (!m.handle) m.handle = LoadScriptDll(dll);
    generation = m.generation;
    return m.handle;
  }
  // The entry stays in the table so that its raised generation can be compared later; function
  // addresses found under the old number are then looked up again.
  void Unload(const std::string& dll) {
    auto it = modules.find(Upper(dll));
    if (it == modules.end()) return;
    if (it->second.handle) FreeLibrary(it->second.handle);
    it->second.handle = nullptr;
    ++it->second.generation;
  }
  int Generation(const std::string& dll) {
    auto it = modules.find(Upper(dll));
    // The -1 for a name never loaded matches neither a real generation, which starts at 0, nor the
    // -2 of a fresh binding.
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
      // While paused_ is set, the line counts as handled even if the hook is unset or declines, so
      // stepping stays on.
      handled = handled || paused_;
    } else {
      handled = DebugLineHook ? DebugLineHook(proc, pos, stepOver) : false;
    }
    if (handled) rt_->SetDebugMode(stepOver ? pascal::TDebugMode::StepOver : pascal::TDebugMode::StepInto);
    // A step the debugger let pass runs on: later lines are offered as plain
    // lines again (where the debugger stops at its breakpoints).
    else if (paused) rt_->SetDebugMode(pascal::TDebugMode::Run);
  });
  rt_->SetExceptionHook([this](const EScriptError& e) {
    if (!rt_->Debug()) return;
    if (ScriptExceptionHook) ScriptExceptionHook(e.Message(), e.Proc(), e.Pos());
    rt_->SetDebugMode(pascal::TDebugMode::StepInto);
  });
}

// The body runs before rt_ is destroyed, so the runtime still exists when it is detached.
TScriptRunner::~TScriptRunner() { DetachScriptRuntime(rt_.get()); }

// Parses one import and returns the handler that will make its calls. Without delayed loading the
// DLL and function must be found now or this throws; with it, the first call does the search and
// throws if it finds nothing.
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
  // For dll:a.dll followed by Beep, z1 is 9 and z2 is 14: the function is the 4 characters from
  // index 10, and the options start at 15.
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
    // The cached address is valid only while the module's generation is unchanged; after UnloadDLL
    // the numbers differ and the DLL is loaded again.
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
    const size_t n = call.Count();
    auto typeOf = [&](size_t i) { return imp && i < imp->params.size() ? imp->params[i] : static_cast<uint8_t>(pascal::kTypeInt32); };
    std::vector<uint32_t> words;
    // Both vectors get their full size here and must not grow later: words holds addresses into
    // their elements.
    std::vector<std::string> scratch(n);  // private copies of strings passed by value
    std::vector<uint64_t> cells(n);       // var parameters
    for (size_t i = 0; i < n; ++i) {
      const uint8_t t = typeOf(i), base = t & ~pascal::kTypeVar;
      if (base == pascal::kTypeString) {
        // A string variable is passed as its own characters, made unique first, so
        // the DLL can fill it as a buffer (SetLength(Buf, 260) before the call)
        // without writing into a constant or a string shared with another
        // variable; any other string goes as a copy.
        char* p;
        if (std::string* own = call.UniqueVarStr(i)) p = own->data();
        else {
          scratch[i] = call.Str(i);
          p = scratch[i].data();  // empty strings too: a zero byte, never a shared one
        }
        words.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)));
      } else if (t & pascal::kTypeVar) {
        // The cell starts with the script's current value, so the DLL can read it as well as write
        // it; it has room for 64 bits.
        cells[i] = static_cast<uint64_t>(call.Int(i));
        if (base == pascal::kTypeBool) cells[i] = cells[i] ? 1 : 0;
        words.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cells[i])));
      } else {
        const uint64_t v = static_cast<uint64_t>(call.Int(i));
        if (base == pascal::kTypeBool) words.push_back(v ? 1 : 0);
        else if (base == pascal::kTypeInt64) {
          // For 0x100000002 the words are 2 and then 1.
          words.push_back(static_cast<uint32_t>(v));  // low word first: the stack layout of a 64-bit argument
          words.push_back(static_cast<uint32_t>(v >> 32));
        } else {
          words.push_back(static_cast<uint32_t>(v));
        }
      }
    }
    // Checked before GuardedCall, because CallStdcall's own throw would leave it with the
    // exception record still linked.
    if (words.size() > kMaxDllWords) throw Exception("DLL functions take at most 32 words of parameters");
    TDllCallGuard guard;
    uint64_t r = 0;
    if (!GuardedCall(guard, fn, words.data(), words.size(), r)) {
      std::string what = guard.code == EXCEPTION_ACCESS_VIOLATION ? std::string("Access violation")
                                                                  : Format("Exception 0x%.8x", static_cast<unsigned>(guard.code));
      throw Exception(Format("%s at address %p in DLL function %s@%s", what.c_str(), guard.address,
                             binding->func.c_str(), binding->dll.c_str()));
    }
    // Taken right after the call, before other Windows calls can overwrite it; a faulting call
    // leaves the earlier value.
    if (auto d = weak.lock()) d->lastError = GetLastError();
    for (size_t i = 0; i < n; ++i) {
      const uint8_t t = typeOf(i), base = t & ~pascal::kTypeVar;
      if (!(t & pascal::kTypeVar) || base == pascal::kTypeString) continue;
      // Only the low byte of a Boolean counts, as a DLL may write just one byte. For 32-bit types
      // the cast decides the sign: 0xFFFFFFFF gives 4294967295 as UInt32 and -1 as Int32.
      if (base == pascal::kTypeBool) call.SetVarBool(i, (cells[i] & 0xFF) != 0);
      else if (base == pascal::kTypeInt64) call.SetVarInt(i, static_cast<int64_t>(cells[i]));
      else if (base == pascal::kTypeUInt32) call.SetVarInt(i, static_cast<uint32_t>(cells[i]));
      else call.SetVarInt(i, static_cast<int32_t>(cells[i]));
    }
    if (call.HasResult()) {
      const uint8_t rt = imp ? imp->result : static_cast<uint8_t>(pascal::kTypeInt32);
      const uint32_t low = static_cast<uint32_t>(r);
      // A function returning a one-byte Boolean or character need set only AL, so the other bits
      // of EAX may hold anything and are masked off. A null string pointer becomes an empty
      // string.
      if (rt == pascal::kTypeBool) call.SetResultBool((low & 0xFF) != 0);
      else if (rt == pascal::kTypeString) call.SetResultStr(low ? reinterpret_cast<const char*>(static_cast<uintptr_t>(low)) : "");
      else if (rt == pascal::kTypeInt64) call.SetResultInt(static_cast<int64_t>(r));
      else if (rt == pascal::kTypeUInt32) call.SetResultInt(low);
      else if (rt == pascal::kTypeChar) call.SetResultInt(low & 0xFF);
      else call.SetResultInt(static_cast<int32_t>(low));
    }
    return true;
  };
}

void TScriptRunner::LoadScript(const std::string& compiledCode, const std::string& debugInfo) {
  try {
    rt_->Load(compiledCode);
  } catch (const Exception& e) {
    // Callers see one exception type whatever the runtime threw, and its message is never empty.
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

// False means only that the function is missing and mustExist is off; result is then untouched.
// Script errors leave as exceptions.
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
        // Changes the object in flight and rethrows it, so a derived exception class keeps its
        // type; at proc 3, position 120 the text starts with Runtime Error (at 3:120).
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
  // 257 counts as True, since its low byte is 1; 2 and results that are not integers count as
  // False.
  return v.tag == pascal::TTag::Int && (v.i & 0xFF) == 1;
}

int32_t TScriptRunner::CallIntegerFunction(const std::string& name, const TScriptArgs& args, bool mustExist,
                                           int32_t defaultResult) {
  TVar r;
  if (!Run(name, args, mustExist, r)) return defaultResult;
  const pascal::TValue& v = r.Get();
  // A result that is not an integer gives 0, not the default, which stands in only for a missing
  // function.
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
