// Any bytes as a loader executable: FindLoaderData answers with parts that lie
// in order inside the file before its trailer, or with nothing. The first input
// byte picks whether the rest is taken as it is (even) or, when odd, its first
// 28 bytes become the trailer's fields with a correct CRC and signature, so the
// fuzzer reaches the layout checks at once. A found layout written again
// around the same parts is found again with the same sizes and engine CRC.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/ByteStream.h"
#include "base/Crc32.h"
#include "formats/LoaderImage.h"

using namespace orvo;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string Part(const std::string& file, uint32_t offset, uint32_t size) { return file.substr(offset, size); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) && file.size() >= 28) {
    std::string fields = file.substr(0, 28);
    file.erase(0, 28);
    uint32_t crc = Crc32Of(fields.data(), 28);
    for (int i = 0; i < 4; ++i) fields.push_back(char(crc >> (8 * i)));
    fields.append(kLoaderTrailerSignature, 8);
    file += fields;
  }
  TMemoryStream s(file);
  auto l = FindLoaderData(s);
  if (!l) return 0;
  const uint64_t end = file.size() - kLoaderTrailerSize;
  Check(file.size() >= kLoaderTrailerSize);
  Check(uint64_t(l->EngineOffset) + l->EngineSize <= l->SetupDataOffset);
  Check(uint64_t(l->SetupDataOffset) + l->SetupDataSize <= end);
  if (l->FileDataOffset == 0) {
    Check(l->FileDataSize == 0);
  } else {
    Check(l->FileDataOffset >= uint64_t(l->SetupDataOffset) + l->SetupDataSize);
    Check(uint64_t(l->FileDataOffset) + l->FileDataSize <= end);
  }

  // Written again only behind a stub: a real loader executable always starts
  // with the loader program, and with nothing before the file data its
  // offset would be 0, which the trailer reserves for "no file data".
  if (l->EngineOffset == 0) return 0;
  TMemoryStream stub(Part(file, 0, l->EngineOffset));
  TMemoryStream engine(Part(file, l->EngineOffset, l->EngineSize));
  TMemoryStream setup(Part(file, l->SetupDataOffset, l->SetupDataSize));
  TMemoryStream fileData(l->FileDataOffset ? Part(file, l->FileDataOffset, l->FileDataSize) : std::string());
  TMemoryStream again;
  TLoaderLayout w = WriteLoaderExecutable(again, stub, engine, setup, &fileData);
  again.Seek(0);
  auto back = FindLoaderData(again);
  Check(back.has_value());
  Check(back->EngineOffset == l->EngineOffset && back->EngineSize == l->EngineSize);
  Check(back->SetupDataSize == l->SetupDataSize && back->FileDataSize == l->FileDataSize);
  Check(back->EngineCRC == w.EngineCRC);
  std::string engineBytes = Part(file, l->EngineOffset, l->EngineSize);
  Check(w.EngineCRC == Crc32Of(engineBytes.data(), uint32_t(engineBytes.size())));
  return 0;
}
