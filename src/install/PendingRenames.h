// Reading back the restart-replace store: which files are due to be replaced
// or deleted at the next restart, and a digest of the whole store so the finish
// step can tell whether anything was added to it.
#pragma once
#include <functional>
#include <string>

namespace orvo {

using TEnumPendingRenamesProc = std::function<void(const std::string& fileName)>;

// Every file name in the store, sources and destinations alike.
void EnumPendingRenames(const TEnumPendingRenamesProc& proc);
// The NT form: the REG_MULTI_SZ values "PendingFileRenameOperations" and
// "PendingFileRenameOperations2" ("!" and "\??\" prefixes dropped).
void EnumPendingRenamesNT(const TEnumPendingRenamesProc& proc);
// The 9x form: the rename section of WININIT.INI in `windowsDir`.
void EnumPendingRenames9x(const std::string& windowsDir, const TEnumPendingRenamesProc& proc);

// The raw bytes the checksum covers: on 9x WININIT.INI, on NT the data of the two
// registry values one after the other (each when it can be read).
std::string ReadPendingRenameStore();
std::string ReadPendingRenameStoreNT();
std::string ReadPendingRenameStore9x(const std::string& windowsDir);

}  // namespace orvo
