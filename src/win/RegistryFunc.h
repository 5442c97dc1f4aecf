// Registry helpers with the engine's rules for types, terminators and trees.
// Values and names are ANSI strings.
#pragma once
#include <windows.h>

#include <string>

namespace orvo {

// A string or expandable-string value with its trailing zero bytes removed.
// False (and `result` untouched) when it is missing or of another type.
bool RegQueryStringValue(HKEY key, const std::string& name, std::string& result);
// A multi-string value, ending in exactly one zero separator (empty when it
// holds no strings). False (and `result` untouched) otherwise.
bool RegQueryMultiStringValue(HKEY key, const std::string& name, std::string& result);
// The value can be queried. On Windows 95/98/Me the unnamed default value is
// looked for by enumerating the values.
bool RegValueExists(HKEY key, const std::string& name);

// Deletes the key and everything under it; the result of deleting the key
// itself (ERROR_SUCCESS on success). On the NT platform the subkeys are deleted
// first, one by one: the enumeration index stays at a position while deletions
// there succeed (the next subkey moves into it) and advances only past a
// subkey that could not be deleted.
LONG RegDeleteKeyIncludingSubkeys(HKEY root, const std::string& subkey);
// Deletes the key only when it has neither subkeys nor values; else
// ERROR_DIR_NOT_EMPTY (145).
LONG RegDeleteKeyIfEmpty(HKEY root, const std::string& subkey);

}  // namespace orvo
