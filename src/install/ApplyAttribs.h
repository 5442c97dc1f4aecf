// The attributes an entry gives its file or directory.
#pragma once
#include <cstdint>
#include <string>

namespace orvo {

// Adds `attribs` to the present attributes, the "normal" attribute removed;
// 0 changes nothing. Failures are not reported.
void ApplyAttribs(const std::string& fileName, uint32_t attribs);

}  // namespace orvo
