// A scratch folder for one test under the prefix's temporary directory, removed afterwards.
#pragma once
#include <string>

namespace orvo {

class TTestFolder {
public:
  TTestFolder();
  ~TTestFolder();
  TTestFolder(const TTestFolder&) = delete;
  TTestFolder& operator=(const TTestFolder&) = delete;
  const std::string& Path() const { return path_; }  // no trailing backslash
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }
  void WriteFile(const std::string& name, const std::string& data) const;
  std::string ReadFile(const std::string& name) const;

private:
  std::string path_;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& data);

}  // namespace orvo
