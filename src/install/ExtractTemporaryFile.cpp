/*
 * Copies one packaged file into the temporary directory by its plain name. The name is escaped the
 * way entries store it and compared with the entries in order, and the matching entry's data
 * location then drives the shared extractor, which has to be positioned before it can read. Time
 * stamp and attributes follow once the data is complete.
 */
#include "install/ExtractTemporaryFile.h"

#include <windows.h>

#include "base/Exception.h"
#include "base/PathFunc.h"
#include "base/StrFormat.h"
#include "base/StringFunc.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/ApplyAttribs.h"
#include "install/SetupFileExtractor.h"
#include "install/Win32Failure.h"
#include "setup/SetupSession.h"
#include "win/File.h"
#include "win/Syscall.h"

namespace orvo {

void ExtractTemporaryFile(const std::string& fileName) {
  const TLeadByteSet& lead = SetupData.Header.LeadBytes;
  // DestName holds "{" doubled; a lead byte and its trail byte stay one character.
  std::string escaped;
  for (size_t i = 0; i < fileName.size(); ++i) {
    const char c = fileName[i];
    // The trail byte is copied untested because its value may equal "{" and must not be doubled.
    // Outside such pairs "a{b" becomes "a{{b".
    if (lead.Contains(static_cast<uint8_t>(c)) && i + 1 < fileName.size()) {
      escaped += c;
      escaped += fileName[++i];
      continue;
    }
    escaped += c;
    if (c == '{') escaped += '{';
  }
  const TSetupFileEntry* found = nullptr;
  for (const auto& e : SetupData.FileEntries) {
    // This range check also covers the indexing after the loop, which has none of its own.
    if (e.LocationEntry < 0 || static_cast<size_t>(e.LocationEntry) >= SetupData.FileLocationEntries.size()) continue;
    if (SameText(ExtractFileName(e.DestName, lead), escaped)) {
      found = &e;
      break;
    }
  }
  if (!found)
    throw Exception(FmtSetupMessage1(
        msgErrorInternal, Format("ExtractTemporaryFile: The file \"%s\" was not found", fileName.c_str())));
  const TSetupFileLocationEntry& loc = SetupData.FileLocationEntries[found->LocationEntry];
  const std::string dest = AddBackslash(TempInstallDir, lead) + fileName;
  try {
    TFile f(dest, FileCreateMode::CreateAlways, FileAccessMode::Write, FileShareMode::None);
    TFileExtractor& x = GetFileExtractor();
    x.SeekToFile(loc);
    x.ExtractFileData(loc, f, {}, !found->Options.Has(TSetupFileOption::DontVerifyChecksum));
    FILETIME stored{static_cast<DWORD>(loc.SourceTimeStamp), static_cast<DWORD>(loc.SourceTimeStamp >> 32)};
    FILETIME utc = stored;
    // SetFileTime takes UTC, so a stamp stored as local time is converted first.
    if (!loc.LocationFlags.Has(TSetupFileLocationFlag::TimeStampInUTC)) ::LocalFileTimeToFileTime(&stored, &utc);
    if (!sys::SetFileTime(f.Handle(), nullptr, nullptr, &utc)) RaiseLastFunctionFailedError("SetFileTime");
  } catch (...) {
    // The file object has left its scope by now, so the exclusive handle no longer blocks the
    // deletion.
    sys::DeleteFileA(dest.c_str());
    throw;
  }
  ApplyAttribs(dest, found->Attribs);
}

}  // namespace orvo
