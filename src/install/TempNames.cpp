/*
 * Finds names for temporary files by walking a ring of numbers and testing each candidate.
 * GenerateUniqueName and CreateUniquelyNamedFile start at random and differ in the test they hand
 * to GenerateUniqueNameFrom, while GenerateReusableTempName walks from a fixed start.
 * CreateTempDirectory builds on GenerateUniqueName and creates the directory itself.
 */
#include "install/TempNames.h"

#include <windows.h>

#include <random>

#include "base/Base32.h"
#include "base/Exception.h"
#include "base/PathFunc.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/Win32Failure.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/SysErrorMessage.h"
#include "win/SystemFunc.h"
#include "win/Syscall.h"

namespace orvo {
namespace {

// Wraps to 0 after the maximum, so a walk meets each number once before it is back at its start.
uint32_t NextNameNumber(uint32_t i) { return i >= kMaxNameNumber ? 0 : i + 1; }

[[noreturn]] void RaiseTooManyFiles(const std::string& folder) {
  throw Exception(FmtSetupMessage(msgErrorTooManyFiles, {RemoveBackslashUnlessRoot(folder)}));
}

}  // namespace

std::string GenerateUniqueNameFrom(const std::string& folder, const std::string& extension, uint32_t start,
                                   const std::function<bool(const std::string&)>& exists) {
  std::string dir = AddBackslash(folder);
  // Brings start into the range the walk covers; otherwise i would never equal it again and the
  // loop could not detect a full folder.
  start &= kMaxNameNumber;
  uint32_t i = start;
  std::string candidate;
  do {
    i = NextNameNumber(i);
    // The start number itself is not tried: from 5 the walk takes 6 up to the maximum, then 0 to
    // 4, and raises on reaching 5.
    if (i == start) RaiseTooManyFiles(dir);
    candidate = dir + "ov-" + IntToBase32(i) + extension;
  } while (exists(candidate));
  return candidate;
}

std::string GenerateUniqueName(const std::string& folder, const std::string& extension) {
  std::random_device rd;
  uint32_t start = static_cast<uint32_t>(rd()) & kMaxNameNumber;
  return GenerateUniqueNameFrom(folder, extension, start, [](const std::string& n) { return FileOrDirExists(n); });
}

std::string CreateUniquelyNamedFile(const std::string& folder, const std::string& extension,
                                    const std::function<bool(const std::string&)>& create) {
  std::random_device rd;
  uint32_t start = static_cast<uint32_t>(rd()) & kMaxNameNumber;
  // Inverted because the walk goes on while the test is true: a create that succeeds ends it.
  return GenerateUniqueNameFrom(folder, extension, start, [&create](const std::string& n) { return !create(n); });
}

std::string GenerateReusableTempName(const std::string& folder, bool& tookOver) {
  const uint32_t start = 0x123456;
  std::string dir = AddBackslash(folder);
  uint32_t i = start;
  for (;;) {
    i = NextNameNumber(i);
    if (i == start) RaiseTooManyFiles(dir);
    std::string candidate = dir + "_ou" + IntToBase32(i) + ".tmp";
    DWORD attr = GetFileAttributesA(candidate.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES) {
      tookOver = false;
      return candidate;
    }
    if (attr & FILE_ATTRIBUTE_DIRECTORY) continue;
    // No sharing means the open fails while another handle to the file is in use, and the walk
    // moves on. Success also empties the old file.
    TFileHandle h(sys::CreateFileA(candidate.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (h) {
      tookOver = true;
      return candidate;
    }
  }
}

std::string CreateTempDirectory() {
  std::string tempDir = GetTempDir();
  for (;;) {
    std::string dir = GenerateUniqueName(tempDir, ".tmp");
    if (sys::CreateDirectoryA(dir.c_str(), nullptr)) return dir;
    DWORD code = GetLastError();
    // Something else took the name between the test and the creation, so a new name is drawn.
    // Other errors would not go away by retrying.
    if (code == ERROR_ALREADY_EXISTS) continue;
    throw Exception(FmtSetupMessage(msgLastErrorMessage, {FmtSetupMessage(msgErrorCreatingFolder, {dir}),
                                                          std::to_string(code), SysErrorMessage(code)}));
  }
}

}  // namespace orvo
