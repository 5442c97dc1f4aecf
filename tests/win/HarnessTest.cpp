/*
 * Checks that the test process has 4-byte pointers and kernel32.dll loaded.
 */
#include <windows.h>

#include <gtest/gtest.h>

TEST(Harness, RunsUnderWineAsA32BitProcess) {
  SYSTEM_INFO si{};
  GetNativeSystemInfo(&si);
  EXPECT_EQ(sizeof(void*), 4u);
  EXPECT_NE(GetModuleHandleA("kernel32.dll"), nullptr);
}
