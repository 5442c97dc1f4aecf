/*
 * Computes MD5 digests of files, strings and the pending-rename store; files go through in 64 KB
 * pieces, so their size doesn't matter for memory.
 */
#include "install/Md5Files.h"

#include <windows.h>

#include "base/Exception.h"
#include "install/PendingRenames.h"
#include "win/HandleTypes.h"
#include "win/SysErrorMessage.h"
#include "win/Syscall.h"

namespace orvo {

TMD5Digest GetMD5OfFile(const std::string& fileName) {
  InstallSysErrorMessage();
  // Sharing for reading only makes the open fail while another handle has write access, so the
  // data can't change during the digest.
  TFileHandle h(sys::CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) throw EFileError(GetLastError());
  TMD5Context md5;
  char buf[65536];
  for (;;) {
    DWORD got = 0;
    if (!sys::ReadFile(h.Get(), buf, sizeof buf, &got, nullptr)) throw EFileError(GetLastError());
    if (got == 0) break;
    md5.Update(buf, got);
  }
  return md5.Final();
}

TMD5Digest GetMD5OfString(const std::string& text) { return MD5Buf(text.data(), text.size()); }

TMD5Digest MakePendingFileRenameOperationsChecksum() {
  std::string store = ReadPendingRenameStore();
  return MD5Buf(store.data(), store.size());
}

}  // namespace orvo
