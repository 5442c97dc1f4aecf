#include "pascal/Declarations.h"

#include <cctype>

// Apart from the compiler: the engine binds declarations by name and, needing
// only this rule, must not link the whole compiler for it.
namespace orvo::pascal {

std::string DeclarationName(const std::string& declText) {
  std::string s = declText;
  size_t start = 0;
  while (start < s.size() && std::isspace(static_cast<unsigned char>(s[start]))) ++start;
  std::string up = s.substr(start, 9);
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (up.rfind("FUNCTION", 0) == 0) start += 8;
  else if (up.rfind("PROCEDURE", 0) == 0) start += 9;
  std::string rest = s.substr(start);
  size_t cut = rest.find('(');
  if (cut == std::string::npos) cut = rest.find(':');
  if (cut == std::string::npos) cut = rest.find(';');
  if (cut != std::string::npos) rest = rest.substr(0, cut);
  size_t b = rest.find_first_not_of(" \t\r\n");
  size_t e = rest.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : rest.substr(b, e - b + 1);
}

}  // namespace orvo::pascal
