// COM for the GUI thread, from process start to process end.
#pragma once

namespace orvo {

// Initialises COM for the calling (GUI) thread and arranges its uninitialisation
// at process end. Raises "CoInitialize failed (0x%.8x)" on failure.
void InitializeCom();

}  // namespace orvo
