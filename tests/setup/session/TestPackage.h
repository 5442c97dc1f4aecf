// Packages for the session tests: setup data with real messages, written as a
// "-0.bin" file or behind other bytes as the loader would carry it.
#pragma once
#include <string>

#include "formats/SetupData.h"

namespace orvo::test {

// A host path made usable from the Wine side ("Z:" in front of "/...").
std::string HostPath(const std::string& unixPath);

// One language "english" (messages/English.txt, ID $0409), runs on every
// Windows 4.0 or later, no script, stored file data.
TSetupData MakeSetupData();
// Adds the German language as entry 1 (ID $0407).
void AddGerman(TSetupData& data);

// Writes `prefixSize` filler bytes, then the setup data stream.
void WritePackage(const std::string& fileName, const TSetupData& data, uint32_t prefixSize = 0);

std::string ReadWholeFile(const std::string& fileName);
void WriteWholeFile(const std::string& fileName, const std::string& bytes);

// The log's lines without their 22-character time-stamp prefix; the version
// line is reduced to its platform part.
std::string LogText(const std::string& fileName);

}  // namespace orvo::test
