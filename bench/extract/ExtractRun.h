// The measured parts of the extraction benchmark, built for both trees (the
// Win32 build runs under Wine). Each returns the process exit code: 0, or 1
// with the error on stderr; on success it prints its own elapsed seconds (the
// work alone, without the process's start and exit) on stdout.
#pragma once
#include <string>
#include <vector>

#include "formats/FileDataLocation.h"

namespace orvo::bench {

void SaveLocations(const std::string& path, const std::vector<TFileDataLocation>& locations);
std::vector<TFileDataLocation> LoadLocations(const std::string& path);
// Extracts every file of the package in WORK (the location records beside it)
// through TFileExtractor, MD5 verified, the data discarded, with the chunk
// decoded ahead on one worker thread as the engine's file step does.
int ExtractOnly(const std::string& work);
// Decodes WORK's same.lzma (the chunk's LZMA stream in the .lzma container)
// with TLZMADecompressor alone, on this thread, the output discarded: the
// decoder's own speed, as xz -dc measures it.
int DecodeOnly(const std::string& work);

}  // namespace orvo::bench
