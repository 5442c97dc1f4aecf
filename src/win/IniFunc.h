// INI (profile) access. An empty file name means the Windows INI file.
#pragma once
#include <string>

namespace orvo {

// Read with a 1024-byte buffer.
std::string GetIniString(const std::string& section, const std::string& key, const std::string& defaultValue,
                         const std::string& fileName);
// The value parsed as a decimal integer; `defaultValue` when it is empty, does
// not parse, or lies outside min..max (no range when min == max).
int GetIniInt(const std::string& section, const std::string& key, int defaultValue, int min, int max,
              const std::string& fileName);
bool GetIniBool(const std::string& section, const std::string& key, bool defaultValue, const std::string& fileName);

bool SetIniString(const std::string& section, const std::string& key, const std::string& value,
                  const std::string& fileName);
bool SetIniInt(const std::string& section, const std::string& key, int value, const std::string& fileName);
// Written as "1" or "0".
bool SetIniBool(const std::string& section, const std::string& key, bool value, const std::string& fileName);

// False only when reading the key with two different defaults gives each default back.
bool IniKeyExists(const std::string& section, const std::string& key, const std::string& fileName);
bool IsIniSectionEmpty(const std::string& section, const std::string& fileName);
bool DeleteIniEntry(const std::string& section, const std::string& key, const std::string& fileName);
bool DeleteIniSection(const std::string& section, const std::string& fileName);

}  // namespace orvo
