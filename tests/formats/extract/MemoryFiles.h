// In-memory files for the extractor tests: a file system keyed by Windows-style
// path that serves as the extractor's host and as the writer's slice sink.
#pragma once
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/ByteStream.h"
#include "base/Exception.h"
#include "formats/FileDataWriter.h"
#include "formats/FileExtractor.h"

namespace orvo::test {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A stream over a vector owned elsewhere (a file of TMemoryFiles).
class TRefStream : public TByteStream {
public:
  explicit TRefStream(Bytes& data) : data_(data) {}
  uint32_t Read(void* buffer, uint32_t count) override {
    if (pos_ >= data_.size()) return 0;
    uint64_t left = data_.size() - pos_;
    uint32_t n = count < left ? count : uint32_t(left);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  void Write(const void* buffer, uint32_t count) override {
    if (pos_ + count > data_.size()) data_.resize(pos_ + count);
    if (count) std::memcpy(data_.data() + pos_, buffer, count);
    pos_ += count;
  }
  uint64_t Position() override { return pos_; }
  uint64_t Size() override { return data_.size(); }
  void Seek(uint64_t position) override { pos_ = position; }
  void Truncate() override { data_.resize(pos_); }

private:
  Bytes& data_;
  uint64_t pos_ = 0;
};

// Resolves "." and ".." parts of a backslash path.
inline std::string NormalizePath(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  for (;;) {
    size_t j = path.find('\\', i);
    std::string part = path.substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (part == "..") {
      if (parts.size() > 1) parts.pop_back();  // never above the drive
    } else if (part != "." && (!part.empty() || parts.empty())) {
      parts.push_back(part);
    }
    if (j == std::string::npos) break;
    i = j + 1;
  }
  std::string out;
  for (size_t k = 0; k < parts.size(); ++k) out += (k ? "\\" : "") + parts[k];
  return out;
}

class TMemoryFiles : public TFileExtractorHost, public TSliceSink {
public:
  std::map<std::string, Bytes> Files;  // by full path
  std::string SliceFolder = "C:\\pkg";  // where CreateSlice puts new files
  std::vector<std::string> LogLines;
  std::vector<std::string> Opened;
  // Disk prompt script: each call takes the next answer (a folder, or "" to cancel).
  std::vector<std::string> DiskAnswers;
  std::vector<std::string> DiskPrompts;  // "disk|file|initial folder"

  bool FileExists(const std::string& path) override { return Files.count(path) != 0; }
  // Read-ahead threads open files too.
  std::unique_ptr<TByteStream> OpenSourceFile(const std::string& path) override {
    auto it = Files.find(path);
    if (it == Files.end()) throw EFileError(2);
    std::lock_guard<std::mutex> lock(openedMutex_);
    Opened.push_back(path);
    return std::make_unique<TRefStream>(it->second);
  }
  std::string ExpandFileName(const std::string& path) override { return NormalizePath(path); }
  bool AskForDisk(int32_t disk, const std::string& fileName, std::string& folder) override {
    DiskPrompts.push_back(std::to_string(disk) + "|" + fileName + "|" + folder);
    if (DiskAnswers.empty() || DiskAnswers.front().empty()) {
      if (!DiskAnswers.empty()) DiskAnswers.erase(DiskAnswers.begin());
      return false;
    }
    folder = DiskAnswers.front();
    DiskAnswers.erase(DiskAnswers.begin());
    return true;
  }
  void Log(const std::string& line) override { LogLines.push_back(line); }

  std::unique_ptr<TByteStream> CreateSlice(const std::string& fileName) override {
    Bytes& f = Files[SliceFolder + "\\" + fileName];
    f.clear();
    return std::make_unique<TRefStream>(f);
  }

private:
  std::mutex openedMutex_;
};

}  // namespace orvo::test
