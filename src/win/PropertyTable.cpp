/*
 * Gives objects property access by name. Constructing a TClassInfo runs its init function to fill
 * the property table, then enters the class in a registry under its lower-cased name. GetProperty
 * and SetProperty start from the object's virtual ClassType, search up the parent chain and call
 * the accessor stored in the entry found. TValue's conversions throw when the held type does not
 * fit.
 */
#include "win/PropertyTable.h"

#include "base/Exception.h"

#include <map>

namespace orvo {
namespace {

// Folds only A to Z, whatever the locale; other characters must match exactly. Lower follows the
// same rule, so class and property names compare alike.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A local static, so the map exists even when a TClassInfo is constructed during static
// initialisation.
std::map<std::string, const TClassInfo*>& Registry() {
  static std::map<std::string, const TClassInfo*> classes;
  return classes;
}

[[noreturn]] void BadType(const char* want) { throw Exception(std::string("Property value is not ") + want); }

}  // namespace

// Booleans and integers convert into each other: 5 reads as true here, and true reads as 1 in
// AsInt. Strings are never parsed.
bool TValue::AsBool() const {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int64_t>(&v)) return *i != 0;
  BadType("a Boolean");
}
int64_t TValue::AsInt() const {
  if (auto* i = std::get_if<int64_t>(&v)) return *i;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  BadType("an integer");
}
std::wstring TValue::AsString() const {
  if (auto* s = std::get_if<std::wstring>(&v)) return *s;
  BadType("a string");
}
TObject* TValue::AsObject() const {
  if (auto* o = std::get_if<TObject*>(&v)) return *o;
  if (IsNone()) return nullptr;
  BadType("an object");
}
// No value becomes an empty handler, which the setter made by Event takes as clearing the event.
TEventHandler TValue::AsEvent() const {
  if (auto* h = std::get_if<TEventHandler>(&v)) return *h;
  if (IsNone()) return nullptr;
  BadType("an event handler");
}

TClassInfo::TClassInfo(const char* name, const TClassInfo* parent, Init init) : name_(name), parent_(parent) {
  if (init) init(*this);
  // The map keeps a bare pointer, so the object must stay alive and in place. A second class whose
  // name differs only in case would replace the first.
  Registry()[Lower(name_)] = this;
}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
  for (const TClassInfo* c = this; c; c = c->parent_)
    if (c == &other) return true;
  return false;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
  // Starting at the class itself lets a redeclared property hide its ancestor's entry of the same
  // name.
  for (const TClassInfo* c = this; c; c = c->parent_)
    for (const TPropInfo& p : c->props_)
      if (SameText(p.Name, name)) return &p;
  return nullptr;
}

std::string TPropInfo::PascalType() const { return ClassOf ? ClassOf().Name() : Type; }

// Looks only at this class's own table, so it must run after the property is registered; an
// inherited or misspelt name throws.
void TClassInfo::SetType(const char* name, const char* pascalType) {
  for (TPropInfo& p : props_)
    if (SameText(p.Name, name)) {
      p.Type = pascalType;
      return;
    }
  throw Exception(std::string("SetType: no property ") + name + " in " + name_);
}

// Finds a class only once its TClassInfo has been constructed, which for TObject happens on the
// first StaticClass call.
const TClassInfo* TClassInfo::FindClass(std::string_view name) {
  auto it = Registry().find(Lower(name));
  return it == Registry().end() ? nullptr : it->second;
}

const TClassInfo& TObject::StaticClass() {
  static const TClassInfo info("TObject", nullptr);
  return info;
}

TValue TObject::GetProperty(std::string_view name) {
  const TPropInfo* p = ClassType().FindProperty(name);
  if (!p || !p->Get) throw Exception("Unknown or write-only property " + ClassName() + "." + std::string(name));
  return p->Get(*this);
}

void TObject::SetProperty(std::string_view name, const TValue& value) {
  const TPropInfo* p = ClassType().FindProperty(name);
  if (!p || !p->Set) throw Exception("Unknown or read-only property " + ClassName() + "." + std::string(name));
  p->Set(*this, value);
}

}  // namespace orvo
