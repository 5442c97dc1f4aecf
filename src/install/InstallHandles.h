// Small move-only owners for the handles the system helpers open; each kind
// names its invalid value and its close call.
#pragma once
#include <windows.h>

#include <utility>

namespace orvo {

// Traits::Invalid() stands for "owns nothing", so each kind must name the value its open call
// returns on failure; otherwise a failed open would test as true and be closed. A handle has one
// owner at a time: a move leaves the source at Invalid, and its destructor then closes nothing.
template <typename Traits>
class TOwnedHandle {
public:
  using T = typename Traits::Type;
  TOwnedHandle() = default;
  explicit TOwnedHandle(T h) : h_(h) {}
  TOwnedHandle(TOwnedHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::Invalid())) {}
  TOwnedHandle& operator=(TOwnedHandle&& o) noexcept {
    // Without this test a self-move would close the handle and end up empty.
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, Traits::Invalid());
    }
    return *this;
  }
  TOwnedHandle(const TOwnedHandle&) = delete;
  TOwnedHandle& operator=(const TOwnedHandle&) = delete;
  ~TOwnedHandle() { Reset(); }
  T Get() const { return h_; }
  // For open calls that write their handle through a pointer. The old handle is closed first,
  // because the call overwrites it. The pointer aims into this object, so it must not outlive it.
  T* Put() {
    Reset();
    return &h_;
  }
  explicit operator bool() const { return h_ != Traits::Invalid(); }
  void Reset() {
    if (h_ != Traits::Invalid()) Traits::Close(h_);
    h_ = Traits::Invalid();
  }

private:
  T h_ = Traits::Invalid();
};

struct THandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return nullptr; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
struct TFileHandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
// Shares the invalid value of file handles but needs its own kind, since a search handle must be
// closed with FindClose, not CloseHandle.
struct TFindHandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { FindClose(h); }
};
struct TKeyTraits {
  using Type = HKEY;
  static HKEY Invalid() { return nullptr; }
  static void Close(HKEY h) { RegCloseKey(h); }
};
struct TLibraryTraits {
  using Type = HMODULE;
  static HMODULE Invalid() { return nullptr; }
  static void Close(HMODULE h) { FreeLibrary(h); }
};

using THandleOwner = TOwnedHandle<THandleTraits>;
using TFileHandleOwner = TOwnedHandle<TFileHandleTraits>;
using TFindHandleOwner = TOwnedHandle<TFindHandleTraits>;
using TKeyOwner = TOwnedHandle<TKeyTraits>;
using TLibraryOwner = TOwnedHandle<TLibraryTraits>;

}  // namespace orvo
