// One move-only owner per Win32 handle kind, with the kind's empty value in its
// traits: a file handle is empty at INVALID_HANDLE_VALUE, most others at null.
#pragma once
#include <windows.h>

#include <utility>

namespace orvo {

template <typename Traits>
class TUniqueHandle {
public:
  using Type = typename Traits::Type;

  TUniqueHandle() noexcept = default;
  explicit TUniqueHandle(Type h) noexcept : h_(h) {}
  TUniqueHandle(TUniqueHandle&& o) noexcept : h_(o.Release()) {}
  TUniqueHandle& operator=(TUniqueHandle&& o) noexcept {
    if (this != &o) Reset(o.Release());
    return *this;
  }
  TUniqueHandle(const TUniqueHandle&) = delete;
  TUniqueHandle& operator=(const TUniqueHandle&) = delete;
  ~TUniqueHandle() { Reset(); }

  Type Get() const noexcept { return h_; }
  bool Valid() const noexcept { return h_ != Traits::Empty(); }
  explicit operator bool() const noexcept { return Valid(); }

  // Gives up ownership without closing.
  Type Release() noexcept { return std::exchange(h_, Traits::Empty()); }
  void Reset(Type h = Traits::Empty()) noexcept {
    Type old = std::exchange(h_, h);
    if (old != Traits::Empty()) Traits::Close(old);
  }
  // For out-parameters: closes what is held and returns the slot to fill.
  Type* Put() noexcept {
    Reset();
    return &h_;
  }

private:
  Type h_ = Traits::Empty();
};

struct FileHandleTraits {
  using Type = HANDLE;
  static Type Empty() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) noexcept { ::CloseHandle(h); }
};
struct HandleTraits {
  using Type = HANDLE;
  static Type Empty() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::CloseHandle(h); }
};
struct RegKeyTraits {
  using Type = HKEY;
  static Type Empty() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::RegCloseKey(h); }
};
struct ModuleTraits {
  using Type = HMODULE;
  static Type Empty() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::FreeLibrary(h); }
};
struct FindHandleTraits {
  using Type = HANDLE;
  static Type Empty() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) noexcept { ::FindClose(h); }
};

using TFileHandle = TUniqueHandle<FileHandleTraits>;  // CreateFile
using THandle = TUniqueHandle<HandleTraits>;          // processes, threads, events, mutexes, tokens
using TRegKey = TUniqueHandle<RegKeyTraits>;          // RegOpenKeyEx, RegCreateKeyEx
using TModule = TUniqueHandle<ModuleTraits>;          // LoadLibrary
using TFindHandle = TUniqueHandle<FindHandleTraits>;  // FindFirstFile

}  // namespace orvo
