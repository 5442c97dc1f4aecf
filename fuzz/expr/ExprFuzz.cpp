// Any bytes as a condition expression (the first byte picks the settings):
// the parser must answer or raise its own exception, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Exception.h"
#include "base/SimpleExpression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t flags = data[0];
  orvo::TSimpleExpression e;
  e.Expression.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  e.Lazy = flags & 1;
  e.ParametersAllowed = flags & 2;
  e.SingleIdentifierMode = flags & 4;
  e.ImplicitOr = flags & 8;
  e.OnEvalIdentifier = [](orvo::TSimpleExpression&, const std::string& name, const orvo::TExprParams& p) {
    return (name.size() + p.size()) % 2 == 0;
  };
  if (flags & 16)
    e.OnExpandConstant = [](orvo::TSimpleExpression&, const std::string& t) { return t + t; };
  try {
    e.Eval();
  } catch (const orvo::Exception&) {
  }
  return 0;
}
