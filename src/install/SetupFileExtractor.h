// The session's one file extractor: created on first use over the Win32 file
// classes and the disk prompt, with the password the wizard or "/PASSWORD="
// accepted, and freed at deinitialization.
#pragma once
#include "formats/FileExtractor.h"

namespace orvo {

TFileExtractor& GetFileExtractor();
// Frees the extractor (and closes its slice file); the next use makes a new one.
void FreeFileExtractor();

// The file step's read-ahead: how many chunks are decoded at once on threads
// of their own while files are written (0: none; -1, the default: one on a
// machine with more than one processor).
extern int FileReadAheadWorkers;

// Decodes the chunks of `files` (in the order the file step will ask for
// them) ahead while it lives; stops and waits for the workers when it goes,
// also when an exception (a cancel) passes.
class TFileReadAhead {
public:
  explicit TFileReadAhead(const std::vector<TFileDataLocation>& files);
  ~TFileReadAhead();
  TFileReadAhead(const TFileReadAhead&) = delete;
  TFileReadAhead& operator=(const TFileReadAhead&) = delete;

private:
  TFileExtractor* extractor_ = nullptr;
};

}  // namespace orvo
