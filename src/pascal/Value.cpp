#include "pascal/Value.h"

namespace orvo::pascal {

TAggregate::~TAggregate() {
  // Children are released by FreeHeap before the aggregate is deleted.
}

THostObject::~THostObject() {
  if (!table || !ptr) return;
  auto it = table->live.find(ptr);
  if (it != table->live.end() && it->second == this) table->live.erase(it);
}

// Frees iteratively: a long chain of nested arrays must not recurse once per
// level on the C++ stack.
void FreeHeap(THeapObject* first) {
  std::vector<THeapObject*> pending{first};
  while (!pending.empty()) {
    THeapObject* o = pending.back();
    pending.pop_back();
    if (auto* a = dynamic_cast<TAggregate*>(o)) {
      for (TValue& v : a->items)
        if (IsHeap(v) && --v.o->refs == 0) pending.push_back(v.o);
      a->items.clear();
    }
    delete o;
  }
}

TValue MakeStr(std::string s) {
  if (s.empty()) return MakeEmptyStr();
  auto* o = new TStrObject;
  o->s = std::move(s);
  return MakeObj(TTag::Str, o);
}

TValue CopyValue(const TValue& v, int depth) {
  // Hostile code can nest value aggregates without end; past a depth no type
  // can reach, the copy stays shallow.
  if (depth > 64 || v.tag != TTag::Arr || !v.o || !static_cast<TAggregate*>(v.o)->valueType) {
    Retain(v);
    return v;
  }
  const auto* src = static_cast<TAggregate*>(v.o);
  auto* dst = new TAggregate;
  dst->valueType = true;
  dst->elemInit = src->elemInit;
  dst->items.reserve(src->items.size());
  for (const TValue& item : src->items) dst->items.push_back(CopyValue(item, depth + 1));
  return MakeObj(TTag::Arr, dst);
}

}  // namespace orvo::pascal
