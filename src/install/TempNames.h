// Unique names for temporary files and the setup's temporary directory.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace orvo {

// folder + "ov-" + five base-32 characters + extension, for a name that exists
// neither as a file nor as a directory. Starts at a random number; raises
// message 69 when every number is in use.
std::string GenerateUniqueName(const std::string& folder, const std::string& extension);

// The same walk with the start number and the existence test given (tests use it).
std::string GenerateUniqueNameFrom(const std::string& folder, const std::string& extension, uint32_t start,
                                   const std::function<bool(const std::string&)>& exists);

// Creates a file under a name GenerateUniqueName would give without asking
// first whether each name is free (under Wine a query for a missing name reads
// the whole folder): `create` makes the file and returns false when the name
// is taken, and the next name is tried. Returns the name created.
std::string CreateUniquelyNamedFile(const std::string& folder, const std::string& extension,
                                    const std::function<bool(const std::string&)>& create);

// folder + "_ou" + five base-32 characters + ".tmp", found deterministically so
// that a name left by an earlier run is taken over when it can be opened
// exclusively (`tookOver` tells). Raises message 69 when every number is in use.
std::string GenerateReusableTempName(const std::string& folder, bool& tookOver);

// A new directory "ov-?????.tmp" in the user's temporary directory; raises
// message 96 (message 47 with the path, code, system text) on failure.
std::string CreateTempDirectory();

}  // namespace orvo
