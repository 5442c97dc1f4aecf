/*
 * Reads lines out of a block buffer and appends text on a fresh line. ReadLine and AtEnd both draw
 * on FillBuffer, which keeps unread bytes and sets the end flag once a read gives nothing; the
 * writer examines the file's last byte before its first write only.
 */
#include "win/TextFile.h"

#include "base/Exception.h"

namespace orvo {

void TTextFileReader::FillBuffer() {
  if (pos_ < count_ || eof_) return;
  count_ = Read(buffer_, kBufferSize);
  pos_ = 0;
  if (count_ == 0) eof_ = true;
}

bool TTextFileReader::AtEnd() {
  FillBuffer();
  return eof_ && pos_ >= count_;
}

std::string TTextFileReader::ReadLine() {
  std::string line;
  bool gotAny = false;
  for (;;) {
    FillBuffer();
    if (pos_ >= count_) break;  // end of file
    gotAny = true;
    uint32_t i = pos_;
    while (i < count_ && buffer_[i] != '\r' && buffer_[i] != '\n') ++i;
    line.append(buffer_ + pos_, i - pos_);
    pos_ = i;
    if (i == count_) continue;  // no terminator in this load: read on
    char term = buffer_[pos_++];
    if (term == '\r') {
      FillBuffer();  // the LF of a CR LF may start the next load
      if (pos_ < count_ && buffer_[pos_] == '\n') ++pos_;
    }
    return line;
  }
  // A last line without a terminator is returned as it stands; only a call that found no byte
  // raises.
  if (!gotAny) RaiseFileError(kErrorHandleEof);
  return line;
}

namespace {
FileAccessMode Widen(FileAccessMode access) {
  return access == FileAccessMode::Write ? FileAccessMode::ReadWrite : access;
}
}  // namespace

TTextFileWriter::TTextFileWriter(const std::string& fileName, FileCreateMode create, FileAccessMode access,
                                 FileShareMode share)
    : TFile(TOpened{Open(fileName, create, Widen(access), share)}) {}

void TTextFileWriter::WriteText(std::string_view text) {
  if (!seekedToEnd_) {
    uint64_t size = Size();
    if (size > 0) {
      Seek(size - 1);
      char last = 0;
      ReadExact(&last, 1);
      // A lone CR is completed to CR LF, "abc" without a line end gets both characters, and an
      // empty file gets nothing.
      if (last == '\r') Write("\n", 1);
      else if (last != '\n') Write("\r\n", 2);
    }
    SeekToEnd();
    seekedToEnd_ = true;
  }
  if (!text.empty()) Write(text.data(), static_cast<uint32_t>(text.size()));
}

void TTextFileWriter::WriteLine(std::string_view text) {
  std::string s(text);
  s += "\r\n";
  WriteText(s);
}

}  // namespace orvo
