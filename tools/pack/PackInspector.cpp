/*
 * Keeps the inspector list in a function-local static, built on first use, so registrations may
 * run in any static-initialization order.
 */
#include "PackInspector.h"

namespace orvo::pack {

namespace {
std::vector<TPackInspector>& Registry() {
  static std::vector<TPackInspector> inspectors;
  return inspectors;
}
}  // namespace

const std::vector<TPackInspector>& PackInspectors() { return Registry(); }

TPackInspectorRegistration::TPackInspectorRegistration(const TPackInspector& inspector) {
  Registry().push_back(inspector);
}

}  // namespace orvo::pack
