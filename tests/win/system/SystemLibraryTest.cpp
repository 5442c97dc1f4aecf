// Libraries of the system folder loaded on first use: a function is found by
// name, a missing library or function gives null, and a call that cannot be
// made fails like the function itself.
#include <windows.h>

#include <gtest/gtest.h>

#include "win/SystemLibrary.h"

namespace orvo {
namespace {

TEST(SystemLibrary, FunctionsAreFoundByNameAndMissingOnesAreNull) {
  struct Case { const char* library; const char* function; bool found; };
  const Case cases[] = {
      {"version.dll", "GetFileVersionInfoSizeA", true},
      {"version.dll", "NoSuchFunctionOfOrvo", false},
      {"orvo-no-such-library.dll", "GetFileVersionInfoSizeA", false},
  };
  for (const Case& c : cases) {
    TSystemLibrary library(c.library);
    EXPECT_EQ(library.Function<FARPROC>(c.function) != nullptr, c.found) << c.library << " " << c.function;
  }
}

TEST(SystemLibrary, AFoundFunctionIsTheLibrarysOwn) {
  TSystemLibrary kernel32("kernel32.dll");
  auto fn = kernel32.Function<decltype(&::GetCurrentProcessId)>("GetCurrentProcessId");
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(), ::GetCurrentProcessId());
}

TEST(SystemLibrary, AMissingFunctionAnswersItsFailureWithTheLastError) {
  ::SetLastError(0xdeadbeef);
  EXPECT_EQ(MissingSystemFunction<BOOL>(FALSE), FALSE);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  ::SetLastError(0xdeadbeef);
  EXPECT_EQ(MissingSystemFunction<HANDLE>(nullptr), nullptr);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
}

}  // namespace
}  // namespace orvo
