/*
 * Holds the process-wide class binding and the list of attached script runtimes, and passes the
 * news of a freed object on to each of them. The runtimes are not owned, so one must be detached
 * before it is destroyed.
 */
#include "script/ScriptClassBinding.h"

#include <algorithm>
#include <vector>

namespace orvo {
namespace {

TScriptClassBinding& Binding() {
  static TScriptClassBinding b;
  return b;
}

std::vector<pascal::TScriptRuntime*>& Runtimes() {
  static std::vector<pascal::TScriptRuntime*> r;
  return r;
}

}  // namespace

void SetScriptClassBinding(TScriptClassBinding binding) { Binding() = std::move(binding); }
const TScriptClassBinding& ScriptClassBinding() { return Binding(); }

void AttachScriptRuntime(pascal::TScriptRuntime* rt) {
  if (!IsAttachedScriptRuntime(rt)) Runtimes().push_back(rt);
}

void DetachScriptRuntime(pascal::TScriptRuntime* rt) {
  auto& v = Runtimes();
  v.erase(std::remove(v.begin(), v.end(), rt), v.end());
}

bool IsAttachedScriptRuntime(const pascal::TScriptRuntime* rt) {
  const auto& v = Runtimes();
  return std::find(v.begin(), v.end(), rt) != v.end();
}

void NotifyScriptObjectFreed(void* ptr) {
  // ObjectFreed must not attach or detach a runtime, which would invalidate this loop's iterators.
  for (pascal::TScriptRuntime* rt : Runtimes()) rt->ObjectFreed(ptr);
}

}  // namespace orvo
