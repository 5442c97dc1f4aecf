// The measured part of the extraction benchmark, built for both trees: extract
// every file of the package in WORK (the location records beside it) through
// TFileExtractor, MD5 verified, the data discarded, with the chunk decoded
// ahead on one worker thread as the engine's file step does.
#pragma once
#include <string>
#include <vector>

#include "formats/FileDataLocation.h"

namespace orvo::bench {

void SaveLocations(const std::string& path, const std::vector<TFileDataLocation>& locations);
std::vector<TFileDataLocation> LoadLocations(const std::string& path);
// Returns the process exit code: 0, or 1 with the error on stderr.
int ExtractOnly(const std::string& work);

}  // namespace orvo::bench
