/*
 * Turns the two version texts of a script call into TSetupVersionData and passes them to
 * InstallOnThisVersion. ParseVersionPair splits at the first comma; ParseVersion takes the service
 * pack off the end, then reads the numbers through Number, which moves a shared index so that each
 * check starts where the last one stopped. Leftover characters refuse the text, which ends as
 * result 4.
 */
#include "scriptapi/ScriptVersionTest.h"

#include "base/StringFunc.h"

namespace orvo::scriptapi {
namespace {

// Digits at s[i..]: at least one, at most `maxDigits`, value <= maxValue.
bool Number(const std::string& s, size_t& i, unsigned maxValue, unsigned& value, size_t& digits) {
  size_t start = i;
  uint32_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + static_cast<uint32_t>(s[i] - '0');
    // Testing after each digit also prevents overflow: with a limit of 65535, v never exceeds
    // 655359.
    if (v > maxValue) return false;
    ++i;
  }
  digits = i - start;
  value = v;
  return digits > 0;
}

bool ParseVersion(std::string s, bool allowServicePack, uint32_t& version, uint16_t& servicePack) {
  s = Trim(s);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  servicePack = 0;
  // The text is not trimmed again after the cut, so "5.0 sp2" fails on the space left behind.
  size_t sp = s.find("sp");
  if (sp != std::string::npos) {
    if (!allowServicePack) return false;
    size_t i = sp + 2, digits;
    unsigned v;
    if (!Number(s, i, 255, v, digits) || i != s.size()) return false;
    // The number goes into the high byte: "sp2" gives 2 * 256 = 512.
    servicePack = static_cast<uint16_t>(v << 8);
    s = s.substr(0, sp);
  }
  size_t i = 0, digits;
  unsigned major, minor = 0, build = 0;
  if (!Number(s, i, 255, major, digits)) return false;
  if (i < s.size()) {
    if (s[i++] != '.') return false;
    if (!Number(s, i, 99, minor, digits)) return false;
    if (digits == 1) minor *= 10;  // "5.1" is 5.10
    if (i < s.size()) {
      if (s[i++] != '.') return false;
      if (!Number(s, i, 65535, build, digits)) return false;
    }
    if (i != s.size()) return false;
  }
  version = MakeWindowsVersion(major, minor, build);
  return true;
}

}  // namespace

bool ParseVersionPair(const std::string& text, TSetupVersionData& out) {
  size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  TSetupVersionData v;
  uint16_t unusedSp;
  if (!ParseVersion(text.substr(0, comma), false, v.WinVersion, unusedSp)) return false;
  if (!ParseVersion(text.substr(comma + 1), true, v.NTVersion, v.NTServicePack)) return false;
  // Written only after both parts parsed, so a failure leaves the caller's data unchanged.
  out = v;
  return true;
}

int ScriptInstallOnThisVersion(const std::string& minVersion, const std::string& onlyBelowVersion,
                               const TWindowsVersionInfo& system) {
  TSetupVersionData minV, belowV;
  if (!ParseVersionPair(minVersion, minV) || !ParseVersionPair(onlyBelowVersion, belowV)) return 4;
  return static_cast<int>(InstallOnThisVersion(minV, belowV, system));
}

}  // namespace orvo::scriptapi
