// Any bytes as an uninstall log: Load must accept or raise message 171/180;
// an accepted log saves and loads back to the same records, and appending to
// it keeps its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/ByteStream.h"
#include "base/Exception.h"
#include "formats/UninstallLog.h"

using namespace orvo;

namespace {
class TFuzzLog : public TUninstallLog {
public:
  void ReportError(std::exception_ptr) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  TMemoryStream probe(bytes);
  TUninstallLog::MatchesAppId(probe, "App");
  TFuzzLog log;
  try {
    TMemoryStream s(bytes);
    log.Load(s, "fuzz.dat");
  } catch (const EUninstallLogError&) {
    return 0;
  }
  std::vector<std::string> strings;
  for (const auto& r : log.Records()) UnpackUninstallStrings(r.Data, 10);
  log.FindRecord(utCompiledCode, kUninstallCompiledCodeVersion, 5, strings);

  TMemoryStream saved;
  log.Save(saved, false, true);
  TFuzzLog back;
  back.Load(saved, "saved.dat");  // what we wrote must load
  if (back.Count() != log.Count() || back.AppId != log.AppId.substr(0, 127)) std::abort();
  auto a = log.Records().begin();
  for (const auto& r : back.Records()) {
    if (r.Type != a->Type || r.ExtraData != a->ExtraData || r.Data != a->Data) std::abort();
    ++a;
  }

  // Appending to the input keeps every byte before its end offset but the header.
  uint32_t end = 0;
  std::memcpy(&end, bytes.data() + 328, 4);
  TMemoryStream file(bytes);
  TFuzzLog more;
  more.Add(utDeletePath, {"C:\\x"}, utDeletePath_IsDir);
  try {
    more.Save(file, true, false);
  } catch (const EUninstallLogError&) {
    // An end offset outside the file is refused, and nothing is written.
    if (file.Data().size() != bytes.size() || std::memcmp(file.Data().data(), bytes.data(), bytes.size()) != 0)
      std::abort();
    return 0;
  }
  const auto& d = file.Data();
  size_t keep = end < bytes.size() ? end : bytes.size();
  if (keep > kUninstallLogHeaderSize &&
      std::memcmp(d.data() + kUninstallLogHeaderSize, bytes.data() + kUninstallLogHeaderSize,
                  keep - kUninstallLogHeaderSize) != 0)
    std::abort();
  return 0;
}
