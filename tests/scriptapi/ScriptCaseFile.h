// Case scripts of the support functions: a case's procedure Main writes lines
// with Log that are compared with its "// expect: TEXT" comments in order;
// "// expect runtime error: TEXT" says Main ends with that error and
// "// mode: uninstall" (or "wizard", "setup") in which run the case is called.
// Shared by the native cases and the Win32 cases.
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orvo::testing_cases {

struct TScriptCase {
  std::string source;
  std::vector<std::string> output;
  std::string runtimeError;
  std::string mode = "setup";
};

inline TScriptCase ReadScriptCase(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  TScriptCase c;
  c.source = ss.str();
  std::istringstream lines(c.source);
  std::string line;
  auto after = [&](const std::string& tag, std::string& out) {
    size_t p = line.find(tag);
    if (p == std::string::npos) return false;
    out = line.substr(p + tag.size());
    while (!out.empty() && (out.back() == '\r' || out.back() == ' ')) out.pop_back();
    return true;
  };
  while (std::getline(lines, line)) {
    std::string v;
    if (after("// expect runtime error: ", v)) c.runtimeError = v;
    else if (after("// mode: ", v)) c.mode = v;
    else if (after("// expect: ", v)) c.output.push_back(v);
  }
  return c;
}

inline std::vector<std::string> ScriptCaseFiles(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".pas") files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

inline std::string ScriptCaseName(const std::string& file) {
  std::string n = file.substr(0, file.size() - 4);
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

}  // namespace orvo::testing_cases
