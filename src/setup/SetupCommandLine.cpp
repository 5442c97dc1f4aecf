/*
 * Turns the command line into a TSetupSwitches record. The loader's five leading parameters are
 * taken first, if present, and move the start of the switch loop behind them; each remaining
 * parameter is then compared with the known switches. Numbers pass through one 64-bit parser,
 * whose callers narrow the range and decide whether bad text raises or just fails. The comma text
 * functions are a pair, and the settings file uses them as well.
 */
#include "setup/SetupCommandLine.h"

#include <limits>

#include "base/Exception.h"
#include "base/StrFormat.h"
#include "base/StringFunc.h"

namespace orvo {

namespace {

// Accepts leading blanks, one sign, then "$" or "0x" for hexadecimal. Anything after the digits,
// even a blank, makes it fail, and `value` is then left unset.
bool TryStrToInt64(const std::string& s, int64_t& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  unsigned base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Refuses text with no digits left, such as "", "-" or "$".
  if (i >= s.size()) return false;
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * base + d;
    // Checked after every digit, so `v` is at most 2^40 before the next multiplication and cannot
    // overflow 64 bits however long the text is.
    if (v > (uint64_t{1} << 40)) return false;  // far beyond any value the callers accept
  }
  value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return true;
}

[[noreturn]] void RaiseNotInteger(const std::string& s) {
  throw Exception(Format("'%s' is not a valid integer value", s.c_str()));
}

// Offsets and handles are unsigned 32-bit values.
uint32_t StrToUInt32(const std::string& s) {
  int64_t v;
  if (!TryStrToInt64(s, v) || v < 0 || v > 0xFFFFFFFFll) RaiseNotInteger(s);
  return static_cast<uint32_t>(v);
}

// The rest of `p` after `prefix` when it starts with it (any case).
bool TakePrefix(const std::string& p, const char* prefix, std::string& value) {
  // On a mismatch `value` stays untouched, so one variable can serve the whole chain of tests in
  // ParseSetupSwitches.
  if (!StartsWithText(p, prefix)) return false;
  value = p.substr(std::char_traits<char>::length(prefix));
  return true;
}

}  // namespace

bool TryStrToInt(const std::string& s, int32_t& value) {
  int64_t v;
  if (!TryStrToInt64(s, v)) return false;
  // Hexadecimal forms cover the whole 32-bit range, as the class library reads them.
  if (v < std::numeric_limits<int32_t>::min() || v > 0xFFFFFFFFll) return false;
  if (v > std::numeric_limits<int32_t>::max()) {
    // The text has already parsed, so one of these characters can only come from a hexadecimal
    // prefix. "$FFFFFFFF" therefore passes and wraps to -1 below, while "4294967295" is refused.
    const bool hex = s.find_first_of("$xX") != std::string::npos;
    if (!hex) return false;
  }
  value = static_cast<int32_t>(static_cast<uint32_t>(v));
  return true;
}

TSetupSwitches ParseSetupSwitches(const TCommandLine& cmdLine) {
  TSetupSwitches s;
  const int count = cmdLine.NewParamCount();
  // With fewer than five parameters "/SL4" is not an error; it falls to the loop, which matches no
  // switch and ignores it.
  if (count >= 5 && SameText(cmdLine.NewParamStr(1), "/SL4")) {
    s.LoaderMode = true;
    s.LoaderWindow = StrToUInt32(cmdLine.NewParamStr(2));
    s.LoaderSetupFile = cmdLine.NewParamStr(3);
    s.SetupDataOffset = StrToUInt32(cmdLine.NewParamStr(4));
    s.FileDataOffset = StrToUInt32(cmdLine.NewParamStr(5));
    s.FirstParam = 6;
  }
  for (int i = s.FirstParam; i <= count; ++i) {
    // Unknown parameters are skipped without a message. When a switch with a value is repeated,
    // the last one counts.
    const std::string p = cmdLine.NewParamStr(i);
    std::string v;
    if (SameText(p, "/Log")) {
      // Leaves LogFile alone, so a name from an earlier "/Log=" survives.
      s.Log = true;
    } else if (TakePrefix(p, "/Log=", v)) {
      s.Log = true;
      s.LogFile = v;
    } else if (SameText(p, "/Silent")) {
      s.Silent = true;
    } else if (SameText(p, "/VerySilent")) {
      s.VerySilent = true;
    } else if (SameText(p, "/NoRestart")) {
      s.NoRestart = true;
    } else if (SameText(p, "/NoIcons")) {
      s.NoIcons = true;
    } else if (SameText(p, "/NoCancel")) {
      s.NoCancel = true;
    } else if (TakePrefix(p, "/Lang=", v)) {
      s.Lang = v;
    } else if (TakePrefix(p, "/Components=", v)) {
      s.Components = SplitCommaText(v);
    } else if (TakePrefix(p, "/LoadInf=", v)) {
      s.LoadInf = v;
    } else if (TakePrefix(p, "/SaveInf=", v)) {
      s.SaveInf = v;
    } else if (TakePrefix(p, "/DIR=", v)) {
      s.Dir = v;
    } else if (TakePrefix(p, "/GROUP=", v)) {
      s.Group = v;
    } else if (TakePrefix(p, "/Password=", v)) {
      s.Password = v;
    } else if (TakePrefix(p, "/RestartExitCode=", v)) {
      int32_t code;
      // Bad text gives 0 here instead of raising, unlike "/DEBUGWND=".
      s.RestartExitCode = TryStrToInt(v, code) ? code : 0;
    } else if (SameText(p, "/SuppressMsgBoxes")) {
      s.SuppressMsgBoxesSwitch = true;
    } else if (SameText(p, "/DETACHEDMSG")) {
      s.DetachedMsg = true;
    } else if (TakePrefix(p, "/DEBUGWND=", v)) {
      s.DebugWnd = StrToUInt32(v);
      s.DebugWndGiven = true;
    } else if (SameText(p, "/NOGOOGLE")) {
      s.NoGoogle = true;
    } else if (TakePrefix(p, "/Tasks=", v)) {
      s.Tasks = SplitCommaText(v);
      // Needed because "/Tasks=" with nothing behind it gives the same empty list as no switch at
      // all.
      s.TasksGiven = true;
    } else if (TakePrefix(p, "/Type=", v)) {
      s.Type = v;
    }
  }
  return s;
}

// For example, `a b,"c,d"` gives the three names a, b and c,d.
std::vector<std::string> SplitCommaText(const std::string& text) {
  std::vector<std::string> names;
  auto isBlank = [](char c) { return c >= 1 && c <= 32; };
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && isBlank(text[i])) ++i;
  while (i < n) {
    std::string name;
    if (text[i] == '"') {
      ++i;
      // Reads up to the closing quote, or to the end of the text when there is none; `"a""b"`
      // gives a"b.
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            name += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        name += text[i++];
      }
    } else {
      while (i < n && text[i] != ',' && !isBlank(text[i])) name += text[i++];
    }
    // Added even when empty, so "a,,b" gives three names, the middle one empty.
    names.push_back(name);
    while (i < n && isBlank(text[i])) ++i;
    // Blanks around a comma belong to the same separator: "a , b" gives two names, not three.
    if (i < n && text[i] == ',') {
      ++i;
      // A comma at the very end still ends an (empty) name in the class library.
      if (i >= n) names.emplace_back();
      while (i < n && isBlank(text[i])) ++i;
    }
  }
  return names;
}

std::string JoinCommaText(const std::vector<std::string>& names) {
  std::string out;
  for (size_t k = 0; k < names.size(); ++k) {
    if (k) out += ',';
    const std::string& name = names[k];
    // An empty name is written as two quotes; otherwise a list holding only that name would read
    // back as an empty list.
    bool quote = name.empty();
    for (char c : name)
      if ((c >= 0 && c <= 32) || c == ',' || c == '"') quote = true;
    if (!quote) {
      out += name;
      continue;
    }
    out += '"';
    for (char c : name) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

}  // namespace orvo
