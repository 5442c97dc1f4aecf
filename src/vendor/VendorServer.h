// The address of the vendor's UI server ("http://host[:port]", no trailing
// "/"; empty when the build names none): a setting of the engine build (CMake
// cache value ORVO_VENDOR_UI_SERVER), compiled into the small library
// orvo_vendor_server. A program that links its own definition of this function
// as an object (the tests point it at a local server: the object library
// orvo_vendor_server_local in tests/vendor/http) keeps that one: the library's
// object is then never taken from the archive.
#pragma once
#include <string>

namespace orvo {

std::wstring VendorUiServer();

}  // namespace orvo
