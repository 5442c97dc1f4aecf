// The engine build's vendor UI server; the only definition in this library so
// that a program can supply its own.
#include "vendor/VendorServer.h"

namespace orvo {

std::wstring VendorUiServer() { return ORVO_VENDOR_UI_SERVER; }

}  // namespace orvo
