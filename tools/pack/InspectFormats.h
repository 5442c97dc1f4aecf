// The JSON views of messages files and uninstall logs for "orvo-pack inspect":
// every field by its name, records with their type names, extra values and strings.
#pragma once
#include <string>

#include "RecordJson.h"
#include "base/ByteStream.h"

namespace orvo::pack {

// A messages block at offset 0 (a language's block or a ".msg" file), or an
// uninstaller carrying the "OMsg" tail.
bool DetectMessagesFile(TByteStream& file);
TJson InspectMessagesFile(TByteStream& file);

// An uninstall log (`unins???.dat`).
bool DetectUninstallLog(TByteStream& file);
TJson InspectUninstallLog(TByteStream& file);

}  // namespace orvo::pack
