// Bytes in, load as compiled code (the validator must refuse anything unsafe);
// when it loads, run every procedure with nil/zero arguments under a step limit.
// The first input byte picks whether the rest gets a valid header prepended
// (odd) or is taken as it is (even), so the fuzzer reaches past the
// identification quickly and seeds can be whole compiled scripts.
#include <cstdint>
#include <cstring>
#include <string>

#include "pascal/Bytecode.h"
#include "pascal/Runtime.h"

using namespace orvo::pascal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes;
  if (size > 0 && (data[0] & 1)) {
    bytes.append(kCodeMagic, sizeof kCodeMagic);
    uint32_t v = kCodeVersion;
    bytes.append(reinterpret_cast<const char*>(&v), 4);
    bytes.append(reinterpret_cast<const char*>(data) + 1, size - 1);
  } else if (size > 0) {
    bytes.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  }
  TScriptRuntime rt;
  try {
    rt.Load(bytes);
  } catch (const orvo::Exception&) {
    return 0;
  }
  rt.SetStepLimit(20000);
  for (size_t i = 0; i < rt.Code().procs.size() && i < 64; ++i) {
    std::vector<TVar> args(rt.Code().procs[i].params.size());
    try {
      rt.CallWith(static_cast<int>(i), args);
    } catch (const orvo::Exception&) {
    }
  }
  return 0;
}
