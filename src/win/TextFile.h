// Line-oriented reading and appending over TFile.
#pragma once
#include <string>
#include <string_view>

#include "win/File.h"

namespace orvo {

// Reads lines ending in CR, LF or CR LF (a CR LF split across two buffer loads
// is still one terminator); the last line needs no terminator.
class TTextFileReader : public TFile {
public:
  using TFile::TFile;
  // The next line without its terminator; at end of file raises EFileError 38.
  std::string ReadLine();
  // True at end of file (loads the next buffer when the current one is used up).
  bool AtEnd();

  static constexpr uint32_t kBufferSize = 4096;

private:
  // Loads the next buffer when the current one is used up.
  void FillBuffer();

  char buffer_[kBufferSize];
  uint32_t count_ = 0;
  uint32_t pos_ = 0;
  bool eof_ = false;
};

// Writes text at the end of a file, first starting a fresh line when the file
// does not already end in one.
class TTextFileWriter : public TFile {
public:
  // Write-only access is widened to read and write: the first write reads the
  // file's last byte.
  TTextFileWriter(const std::string& fileName, FileCreateMode create, FileAccessMode access, FileShareMode share);
  void WriteText(std::string_view text);
  void WriteLine(std::string_view text);

private:
  bool seekedToEnd_ = false;  // the first write's line-ending check is done
};

}  // namespace orvo
