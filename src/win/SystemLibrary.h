// A library of the system folder that is loaded when one of its functions is
// first needed: the engine starts without the libraries only a rare feature
// uses (the toolbar download, the signature check, the file dialog), and under
// Wine each library loaded at start-up costs start-up time.
#pragma once
#include <windows.h>

#include <mutex>

namespace orvo {

class TSystemLibrary {
public:
  // `fileName` is a bare name: the library is taken from the system folder,
  // never from the program's folder. It stays loaded until the process ends.
  explicit TSystemLibrary(const char* fileName) : fileName_(fileName) {}
  TSystemLibrary(const TSystemLibrary&) = delete;
  TSystemLibrary& operator=(const TSystemLibrary&) = delete;

  // The function `name` as type Fn, loading the library on the first call (from
  // any thread); null when the library or the function is missing.
  template <class Fn>
  Fn Function(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(Address(name)));
  }

private:
  FARPROC Address(const char* name);

  const char* fileName_;
  std::once_flag once_;
  HMODULE module_ = nullptr;
};

// What a function of a missing library answers: its failure value, with the
// last error ERROR_PROC_NOT_FOUND, as if the call itself had failed.
template <class R>
R MissingSystemFunction(R failure) {
  ::SetLastError(ERROR_PROC_NOT_FOUND);
  return failure;
}

}  // namespace orvo
