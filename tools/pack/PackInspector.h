// The inspectors of "orvo-pack inspect": one per kind of file (setup data,
// messages, uninstall log, ...). Each lives in its own file and registers itself
// with a static TPackInspectorRegistration; inspect asks them in turn.
#pragma once
#include <string>
#include <vector>

#include "RecordJson.h"
#include "base/ByteStream.h"

namespace orvo::pack {

struct TPackInspector {
  const char* name;  // the "kind" value of the JSON it prints
  // True when this inspector reads the file. The stream is at offset 0; it may
  // be left anywhere.
  bool (*detect)(TByteStream& file);
  // The file as JSON; raises Exception with the reader's message on bad data.
  TJson (*inspect)(TByteStream& file);
};

const std::vector<TPackInspector>& PackInspectors();

struct TPackInspectorRegistration {
  explicit TPackInspectorRegistration(const TPackInspector& inspector);
};

}  // namespace orvo::pack
