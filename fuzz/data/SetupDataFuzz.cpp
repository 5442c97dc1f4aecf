// The setup data reader on arbitrary bytes: block 1's record stream directly
// (first byte even) or the whole stream with identification and compressed
// blocks (first byte odd). Whatever reads must write back to bytes that read
// the same; any failure must be one of the reader's own exceptions.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/SetupDataReader.h"
#include "formats/SetupDataWriter.h"

using namespace orvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool whole = data[0] & 1;
  std::vector<uint8_t> bytes(data + 1, data + size);
  TSetupDataReadOptions options;
  options.ApplyVersionTest = (data[0] & 2) != 0;
  options.System = {MakeWindowsVersion(5, 1, 2600), 0x0200, true};
  try {
    TSetupData d;
    if (whole) {
      std::vector<uint8_t> stream(64, 0);
      std::memcpy(stream.data(), kSetupDataID, sizeof kSetupDataID - 1);
      stream.insert(stream.end(), bytes.begin(), bytes.end());
      TMemoryStream file(std::move(stream));
      LoadSetupData(file, 0, d, options);
    } else {
      TMemoryStream block(bytes);
      ReadSetupBlock1(block, d, options);
      TMemoryStream again;
      WriteSetupBlock1(again, d);
      again.Seek(0);
      TSetupData d2;
      options.ApplyVersionTest = false;
      ReadSetupBlock1(again, d2, options);
      TMemoryStream third;
      WriteSetupBlock1(third, d2);
      if (third.Data() != again.Data()) std::abort();
    }
  } catch (const ESetupDataError&) {
  } catch (const ECompressError&) {
  } catch (const EFileError&) {
  }
  return 0;
}
