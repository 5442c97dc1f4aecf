// Reference counts of shared files under HKLM "...\SharedDLLs": value name =
// the file's full path, data = the count as REG_DWORD, REG_BINARY (1..4 bytes,
// little-endian) or REG_SZ (decimal). A count keeps the type it was found in.
#pragma once
#include <string>

namespace orvo {

extern const char kSharedDLLsKey[];

// Adds a user of `fileName`; an existing copy without a count counts as one.
// Raises message 62 when the key cannot be created.
void IncrementSharedCount(const std::string& fileName, bool alreadyExisted);

// Removes a user; true when the count reached zero and the value was deleted.
bool DecrementSharedCount(const std::string& fileName);

}  // namespace orvo
