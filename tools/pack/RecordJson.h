// Setup records as JSON, field by field with their record field names: the
// inspector writes them, the project file reads them. Both walk the same field
// tables as the binary reader and writer (formats/SetupRecordFields.h).
#pragma once
#include <nlohmann/json.hpp>

#include <string>

#include "formats/SetupRecordFields.h"

namespace orvo::pack {

using TJson = nlohmann::ordered_json;

// "5.1.2600" for a Windows version value, "2.0" for a service pack word.
std::string WindowsVersionText(uint32_t version);
std::string ServicePackText(uint16_t servicePack);
// A byte string as JSON: a JSON string when it is valid UTF-8 without control
// characters other than tab and line breaks, else {"hex": ...}; long binary
// strings only by {"length", "md5"}.
TJson ByteStringJson(const std::string& s);

// Writes every field of a record into a JSON object.
class TRecordToJson {
public:
  explicit TRecordToJson(TJson& out) : out_(out) {}
  void String(const char* name, std::string& s) { out_[name] = ByteStringJson(s); }
  template <class T>
  void Field(uint32_t, const char* name, T& value) {
    if constexpr (std::is_same_v<T, bool>) out_[name] = value;
    else if constexpr (std::is_enum_v<T>) out_[name] = static_cast<int64_t>(value);
    else out_[name] = value;
  }
  void Version(uint32_t, const char* name, TSetupVersionData& v) {
    out_[name] = {{"WinVersion", WindowsVersionText(v.WinVersion)},
                  {"NTVersion", WindowsVersionText(v.NTVersion)},
                  {"NTServicePack", ServicePackText(v.NTServicePack)}};
  }
  template <size_t N>
  void Bytes(uint32_t, const char* name, std::array<uint8_t, N>& bytes) {
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) { s += hex[b >> 4]; s += hex[b & 15]; }
    out_[name] = s;
  }
  template <unsigned B, class E, size_t NN>
  void Options(uint32_t, const char* name, TOptionSet<B, E>& set, const std::array<const char*, NN>& names) {
    TJson list = TJson::array();
    for (unsigned bit = 0; bit < B; ++bit) {
      if (!set.HasBit(bit)) continue;
      if (bit < NN && names[bit]) list.push_back(names[bit]);
      else list.push_back(bit);
    }
    out_[name] = list;
  }
  void LeadBytes(uint32_t, const char* name, TLeadByteSet& set) {
    TJson list = TJson::array();
    for (unsigned b = 0; b < 256; ++b)
      if (set.Contains(uint8_t(b))) list.push_back(b);
    out_[name] = list;
  }

private:
  TJson& out_;
};

template <class R>
TJson RecordJson(const R& record) {
  TJson j = TJson::object();
  TRecordToJson v(j);
  VisitRecord(v, const_cast<R&>(record));  // the JSON writer only reads the fields
  return j;
}

}  // namespace orvo::pack
