// Extracting one of the package's files into the setup's temporary directory
// for the script.
#pragma once
#include <string>

namespace orvo {

// Finds the first file entry with data whose DestName's last part equals
// `fileName` with every "{" doubled (case-insensitive) and writes it to
// TempInstallDir + fileName. Not found: message 54 "ExtractTemporaryFile: The
// file "%s" was not found". A failed extraction deletes the partial file.
void ExtractTemporaryFile(const std::string& fileName);

}  // namespace orvo
