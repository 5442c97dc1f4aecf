// Setup records read from JSON objects by their record field names: the
// project file's side of RecordJson.h, walking the same field tables.
#pragma once
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RecordJson.h"
#include "base/Exception.h"

namespace orvo::pack {

// Raised with the project file's name and the field's path in front.
class TProjectErrors {
public:
  explicit TProjectErrors(std::string file) : file_(std::move(file)) {}
  [[noreturn]] void Fail(const std::string& where, const std::string& problem) const {
    // An empty place is left out along with its colon, as for a syntax error that concerns the
    // whole file: "demo.json: not valid JSON: ...".
    throw Exception(file_ + ": " + (where.empty() ? "" : where + ": ") + problem);
  }

private:
  std::string file_;
};

// "5.1.2600" or "5.1" or "5"; false when it is not such a text.
inline bool ParseDotted(const std::string& s, unsigned parts, std::vector<uint32_t>& out) {
  out.clear();
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, '.')) {
    // At most five digits keeps stoul within range, and checking for digits first keeps out signs
    // and spaces that it would accept.
    if (item.empty() || item.size() > 5 || item.find_first_not_of("0123456789") != std::string::npos) return false;
    out.push_back(static_cast<uint32_t>(std::stoul(item)));
  }
  // The caller gets between 1 and parts numbers and must fill in the rest. When the result is
  // false, out may still hold the numbers read so far.
  return !out.empty() && out.size() <= parts;
}

// Reads the fields of one record from a JSON object; every key must be a
// field of the record or one the caller takes itself.
class TRecordFromJson {
public:
  // Holds references to the JSON object and the error reporter, so both must outlive the reader. A
  // value that is not an object is refused here, which lets the other methods search it by key.
  TRecordFromJson(const TJson& obj, std::string where, const TProjectErrors& errors)
      : obj_(obj), where_(std::move(where)), errors_(errors) {
    if (!obj_.is_object()) errors_.Fail(where_, "expected an object");
  }

  void String(const char* name, std::string& s) {
    const TJson* v = Take(name);
    // An absent key leaves the target as it was; the field readers below do the same, and that is
    // how defaults set beforehand survive.
    if (!v) return;
    if (!v->is_string()) Fail(name, "expected a string");
    s = v->get<std::string>();
  }
  template <class T>
  void Field(uint32_t, const char* name, T& value) {
    const TJson* v = Take(name);
    if (!v) return;
    if constexpr (std::is_same_v<T, bool>) {
      if (!v->is_boolean()) Fail(name, "expected true or false");
      value = v->get<bool>();
    } else {
      using N = std::conditional_t<std::is_enum_v<T>, uint8_t, T>;
      // Numbers pass through a signed 64-bit value, so one range check serves the narrower signed
      // and unsigned types. Enums are checked and converted as uint8_t.
      int64_t x = 0;
      if (v->is_number_integer()) {
        x = v->get<int64_t>();
      } else if (v->is_number_unsigned()) {
        uint64_t u = v->get<uint64_t>();
        if (u > uint64_t(std::numeric_limits<int64_t>::max())) Fail(name, "number out of range");
        x = int64_t(u);
      } else if (v->is_string() && v->get<std::string>().rfind("0x", 0) == 0) {
        const std::string h = v->get<std::string>().substr(2);
        // Sixteen digits fill 64 bits, so stoull cannot overflow. "0x1F01FF" gives 2032127.
        if (h.empty() || h.size() > 16 || h.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
          Fail(name, "expected a number");
        x = int64_t(std::stoull(h, nullptr, 16));
      } else {
        Fail(name, "expected a number");
      }
      // For a uint8_t, "0x100" is 256 and fails against 255. Eight-byte types skip the test
      // because the largest uint64_t would turn into -1 as an int64_t.
      if constexpr (sizeof(N) < 8) {
        if (x < int64_t(std::numeric_limits<N>::min()) || x > int64_t(std::numeric_limits<N>::max()))
          Fail(name, "number out of range");
      }
      value = static_cast<T>(static_cast<N>(x));
    }
  }
  void Version(uint32_t, const char* name, TSetupVersionData& version) {
    const TJson* v = Take(name);
    if (!v) return;
    // A number is taken as an already packed version; a text goes through its parts, with missing
    // ones as 0, so "5.1" is 5, 1, 0. The limits match the fields of the packed form: 8, 8 and 16
    // bits.
    auto windows = [&](const TJson& j, const std::string& field) -> uint32_t {
      std::vector<uint32_t> p;
      if (j.is_number_unsigned()) return j.get<uint32_t>();
      if (!j.is_string() || !ParseDotted(j.get<std::string>(), 3, p) || p[0] > 255 || (p.size() > 1 && p[1] > 255) ||
          (p.size() > 2 && p[2] > 0xFFFF))
        Fail(field, "expected a Windows version such as \"5.1\" or \"5.1.2600\"");
      return MakeWindowsVersion(p[0], p.size() > 1 ? p[1] : 0, p.size() > 2 ? p[2] : 0);
    };
    if (v->is_string()) {  // one version for both platforms
      version.WinVersion = version.NTVersion = windows(*v, name);
      version.NTServicePack = 0;
      return;
    }
    if (!v->is_object()) Fail(name, "expected a version text or an object with WinVersion, NTVersion, NTServicePack");
    const std::string n = name;
    // Members the object leaves out become zero and do not keep the earlier default.
    version = {};
    for (auto it = v->begin(); it != v->end(); ++it) {
      if (it.key() == "WinVersion") version.WinVersion = windows(it.value(), n + ".WinVersion");
      else if (it.key() == "NTVersion") version.NTVersion = windows(it.value(), n + ".NTVersion");
      else if (it.key() == "NTServicePack") {
        std::vector<uint32_t> p;
        if (!it.value().is_string() || !ParseDotted(it.value().get<std::string>(), 2, p) || p[0] > 255 ||
            (p.size() > 1 && p[1] > 255))
          Fail(n + ".NTServicePack", "expected a service pack such as \"2.0\"");
        // Major goes in the high byte and minor in the low one: "2.0" is stored as 0x0200, and "2"
        // gives the same.
        version.NTServicePack = uint16_t(p[0] << 8 | (p.size() > 1 ? p[1] : 0));
      } else {
        Fail(n + "." + it.key(), "unknown field");
      }
    }
  }
  template <size_t N>
  void Bytes(uint32_t, const char* name, std::array<uint8_t, N>& bytes) {
    const TJson* v = Take(name);
    if (!v) return;
    // The length is checked before the digits are cut out in pairs, so the whole array gets
    // filled. A pair such as "1f" becomes 31.
    if (!v->is_string() || v->get<std::string>().size() != 2 * N ||
        v->get<std::string>().find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      Fail(name, "expected " + std::to_string(2 * N) + " hexadecimal digits");
    const std::string s = v->get<std::string>();
    for (size_t i = 0; i < N; ++i) bytes[i] = uint8_t(std::stoul(s.substr(2 * i, 2), nullptr, 16));
  }
  template <unsigned B, class E, size_t NN>
  void Options(uint32_t, const char* name, TOptionSet<B, E>& set, const std::array<const char*, NN>& names) {
    const TJson* v = Take(name);
    if (!v) return;
    if (!v->is_array()) Fail(name, "expected a list of option names or bit numbers");
    // The list replaces the options set so far and is not added to them, so an empty list clears
    // the set.
    set = {};
    for (const auto& item : *v) {
      // -2 stands for a number outside the set and is tested before the general negative case to
      // get its own message. Items that are neither unsigned numbers nor strings stay at -1 and
      // count as unknown.
      int bit = -1;
      if (item.is_number_unsigned()) bit = item.get<uint64_t>() < B ? int(item.get<uint64_t>()) : -2;
      else if (item.is_string()) bit = FindOptionBit(names, item.get<std::string>());
      if (bit == -2) Fail(name, "bit number " + item.dump() + " is outside the set's " + std::to_string(B) + " bits");
      if (bit < 0) Fail(name, "unknown option " + item.dump());
      set.SetBit(unsigned(bit), true);
    }
  }
  void LeadBytes(uint32_t, const char* name, TLeadByteSet& set) {
    const TJson* v = Take(name);
    if (!v) return;
    if (!v->is_array()) Fail(name, "expected a list of byte values");
    // Starts from a fresh set, so earlier lead bytes do not remain.
    set = TLeadByteSet();
    for (const auto& item : *v) {
      if (!item.is_number_unsigned() || item.get<uint64_t>() > 255) Fail(name, "expected byte values 0 to 255");
      set.Add(uint8_t(item.get<uint64_t>()));
    }
  }

  // A key the caller reads itself (project-only settings), or nullptr.
  const TJson* Take(const std::string& name) {
    auto it = obj_.find(name);
    if (it == obj_.end()) return nullptr;
    // Recording the key is what lets Finish accept it, whatever the caller does with the value. A
    // JSON null is still a present key and gives a non-null pointer.
    taken_.insert(name);
    return &*it;
  }
  std::string TakeString(const std::string& name, const std::string& fallback = "") {
    const TJson* v = Take(name);
    if (!v) return fallback;
    // The fallback covers only an absent key; a value of the wrong type is an error.
    if (!v->is_string()) Fail(name, "expected a string");
    return v->get<std::string>();
  }
  bool TakeBool(const std::string& name, bool fallback) {
    const TJson* v = Take(name);
    if (!v) return fallback;
    if (!v->is_boolean()) Fail(name, "expected true or false");
    return v->get<bool>();
  }
  // Rejects keys nobody read: a misspelt field must not pass silently.
  void Finish() {
    // Call this after the last read: it compares the object's keys with those taken so far.
    for (auto it = obj_.begin(); it != obj_.end(); ++it)
      if (!taken_.count(it.key())) Fail(it.key(), "unknown field");
  }
  [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
    // Joins the record's place and the field, as in "FileEntries[2].DestName". The top-level
    // reader has an empty place, so its fields appear without a leading dot.
    errors_.Fail(where_.empty() ? field : where_ + "." + field, problem);
  }
  const std::string& Where() const { return where_; }

private:
  const TJson& obj_;
  std::string where_;
  const TProjectErrors& errors_;
  std::set<std::string> taken_;
};

}  // namespace orvo::pack
