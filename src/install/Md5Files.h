// MD5 digests of files and strings, and of the restart-replace store.
#pragma once
#include <string>

#include "base/Md5.h"

namespace orvo {

// The digest of a file's data; raises EFileError when it cannot be read.
TMD5Digest GetMD5OfFile(const std::string& fileName);
TMD5Digest GetMD5OfString(const std::string& text);

// The digest of the whole restart-replace store (WININIT.INI on 9x, the two
// "PendingFileRenameOperations" values on NT): the finish step compares it
// with the one taken at start-up to see whether anything was added.
TMD5Digest MakePendingFileRenameOperationsChecksum();

}  // namespace orvo
