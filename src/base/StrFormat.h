// printf-style formatting into a std::string. The engine's texts are C format
// strings ("%s Log %s #%.3u.txt"), so this is the one place they are expanded.
#pragma once
#include <string>

namespace orvo {

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string Format(const char* fmt, ...);

}  // namespace orvo
