// The "close window on exit" flag of MS-DOS program information (.pif) files.
#pragma once
#include <string>

namespace orvo {

// Sets bit 4 of the byte at offset 99 to `closeOnExit`. False (and the file
// unchanged) when the file cannot be opened exclusively or is shorter than 369 bytes.
bool ModifyPifFile(const std::string& fileName, bool closeOnExit);

}  // namespace orvo
