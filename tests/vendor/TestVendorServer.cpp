// The vendor UI server of the unit tests: a closed port on this machine, so
// that nothing here can reach a server elsewhere whatever the build names.
#include "vendor/VendorServer.h"

namespace orvo {

std::wstring VendorUiServer() { return L"http://127.0.0.1:9"; }

}  // namespace orvo
