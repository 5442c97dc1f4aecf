// The runtime's values. A slot is 16 bytes: a tag and an 8-byte payload.
// Strings, aggregates (records, static and dynamic arrays), sets and host
// objects live on the heap with a reference count; the interpreter retains and
// releases them explicitly, so a slot itself is a plain value with no
// constructor work. Strings have value semantics through copy-on-write.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvo::pascal {

enum class TTag : uint8_t {
  Nil,   // nil object, empty dynamic array, unassigned procedure value
  Int,   // every ordinal: integers, Boolean (0/1), Char (0..255), enumerations
  Dbl,   // Double/Extended
  RefS,  // reference to a stack or global slot (var parameters), p
  Str,   // 8-bit string; o == nullptr is the empty string
  Arr,   // record, static or dynamic array (TAggregate)
  Set,   // set of small ordinals (TSetValue)
  Obj,   // engine object (THostObject)
  Proc,  // procedure value: aux = procedure index + 1 (0: none), o = Self or nullptr
  RefH,  // reference to an element of an aggregate: o = the aggregate, aux = index
};

struct THeapObject {
  int32_t refs = 1;
  virtual ~THeapObject() = default;
};

struct TValue {
  TTag tag;
  uint8_t pad[3];
  uint32_t aux;
  union {
    int64_t i;
    double d;
    THeapObject* o;
    TValue* p;
  };
};
static_assert(sizeof(TValue) == 16, "slots are 16 bytes");

struct TStrObject : THeapObject {
  std::string s;
};

// Records and static arrays are value types (copied on assignment); dynamic
// arrays are shared like the language's dynamic arrays.
struct TAggregate : THeapObject {
  bool valueType = false;
  uint32_t elemInit = 0;  // the init code of new elements (dynamic arrays)
  std::vector<TValue> items;
  ~TAggregate() override;
};

struct TSetValue : THeapObject {
  uint64_t bits[4] = {0, 0, 0, 0};
};

struct THostObject;
// The runtime's table of the engine objects scripts hold: one wrapper per live
// object, so that when the engine frees an object every script reference to
// it can be marked freed (TScriptRuntime::ObjectFreed) instead of dangling.
struct TObjectTable {
  std::unordered_map<void*, THostObject*> live;
};

// An engine object as the script sees it: a pointer the engine owns and the
// index of its registered class. ptr is nullptr once the object was freed.
struct THostObject : THeapObject {
  void* ptr = nullptr;
  int32_t classIndex = -1;
  bool freed = false;
  std::shared_ptr<TObjectTable> table;  // set for wrappers the table knows
  ~THostObject() override;
};

inline bool IsHeap(const TValue& v) { return v.tag >= TTag::Str && v.o != nullptr; }
inline void Retain(const TValue& v) {
  if (IsHeap(v)) ++v.o->refs;
}
void FreeHeap(THeapObject* o);
inline void Release(TValue& v) {
  if (IsHeap(v) && --v.o->refs == 0) FreeHeap(v.o);
}
// dst := src with reference counts kept.
inline void Assign(TValue& dst, const TValue& src) {
  Retain(src);
  Release(dst);
  dst = src;
}

inline TValue MakeNil() {
  TValue v;
  v.tag = TTag::Nil;
  v.aux = 0;
  v.i = 0;
  return v;
}
inline TValue MakeInt(int64_t x) {
  TValue v;
  v.tag = TTag::Int;
  v.aux = 0;
  v.i = x;
  return v;
}
inline TValue MakeDbl(double x) {
  TValue v;
  v.tag = TTag::Dbl;
  v.aux = 0;
  v.d = x;
  return v;
}
// A new string value (owning one reference).
TValue MakeStr(std::string s);
inline TValue MakeEmptyStr() {
  TValue v;
  v.tag = TTag::Str;
  v.aux = 0;
  v.o = nullptr;
  return v;
}
inline TValue MakeObj(TTag tag, THeapObject* o) {
  TValue v;
  v.tag = tag;
  v.aux = 0;
  v.o = o;
  return v;
}

// The bytes of a string value (empty for o == nullptr).
inline const std::string& StrOf(const TValue& v) {
  static const std::string empty;
  return v.o ? static_cast<TStrObject*>(v.o)->s : empty;
}

// A deep copy of a value-type aggregate (nested value types copied too); any
// other value is returned retained.
TValue CopyValue(const TValue& v, int depth = 0);

// Limits that keep hostile code from allocating what it did not pay for.
constexpr size_t kMaxStringLength = 64u << 20;
constexpr size_t kMaxArrayLength = 1u << 22;
constexpr size_t kMaxShapeSlots = 1u << 20;

// An owning slot for host code: copies retain, destruction releases.
class TVar {
public:
  TVar() : v_(MakeNil()) {}
  explicit TVar(const TValue& v, bool adopt = false) : v_(v) {
    if (!adopt) Retain(v_);
  }
  TVar(const TVar& other) : v_(other.v_) { Retain(v_); }
  TVar& operator=(const TVar& other) {
    Assign(v_, other.v_);
    return *this;
  }
  ~TVar() { Release(v_); }
  const TValue& Get() const { return v_; }
  TValue& Raw() { return v_; }

private:
  TValue v_;
};

}  // namespace orvo::pascal
