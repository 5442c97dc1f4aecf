// The session's one file extractor: created on first use over the Win32 file
// classes and the disk prompt, with the password the wizard or "/PASSWORD="
// accepted, and freed at deinitialization.
#pragma once
#include "formats/FileExtractor.h"

namespace orvo {

TFileExtractor& GetFileExtractor();
// Frees the extractor (and closes its slice file); the next use makes a new one.
void FreeFileExtractor();

}  // namespace orvo
