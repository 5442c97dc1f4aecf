// A file location entry as the extractor and the file data writer see it.
#pragma once
#include "formats/FileDataLocation.h"
#include "formats/SetupEntries.h"

namespace orvo {

TFileDataLocation ToFileDataLocation(const TSetupFileLocationEntry& entry);
TSetupFileLocationEntry ToSetupFileLocationEntry(const TFileDataLocation& location);

}  // namespace orvo
