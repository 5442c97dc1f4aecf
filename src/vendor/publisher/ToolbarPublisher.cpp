/*
 * Supplies the publisher text that the build sets through ORVO_TOOLBAR_PUBLISHER.
 */
#include "vendor/SignedProgram.h"

namespace orvo {

std::wstring ToolbarPublisher() { return ORVO_TOOLBAR_PUBLISHER; }

}  // namespace orvo
