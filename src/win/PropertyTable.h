// Run-time type information for the UI classes: every property and event that a
// script may reach is listed by name in its class's table, so the script runtime
// can get, set and assign them without knowing the C++ types. Names are the ones
// Pascal authors know (Left, Caption, OnClick) and are matched ignoring case.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace orvo {

class TObject;
struct TValue;

// A script's handler for any event: the sender and the event's further
// arguments; arguments passed by reference (a key, a Boolean to veto) are read
// back from the vector after the call.
using TEventHandler = std::function<void(TObject* sender, std::vector<TValue>& args)>;

struct TValue {
  std::variant<std::monostate, bool, int64_t, std::wstring, TObject*, TEventHandler> v;

  TValue() = default;
  TValue(bool b) : v(b) {}
  TValue(int i) : v(static_cast<int64_t>(i)) {}
  TValue(unsigned i) : v(static_cast<int64_t>(i)) {}
  TValue(int64_t i) : v(i) {}
  TValue(std::wstring s) : v(std::move(s)) {}
  TValue(const wchar_t* s) : v(std::wstring(s)) {}
  TValue(TObject* o) : v(o) {}
  TValue(TEventHandler h) : v(std::move(h)) {}

  bool IsNone() const { return v.index() == 0; }
  bool AsBool() const;
  int64_t AsInt() const;
  std::wstring AsString() const;
  TObject* AsObject() const;
  TEventHandler AsEvent() const;
};

enum class TPropKind { pkBool, pkInt, pkString, pkObject, pkEvent };

class TClassInfo;

struct TPropInfo {
  std::string Name;
  TPropKind Kind;
  std::function<TValue(TObject&)> Get;        // empty: write-only
  std::function<void(TObject&, const TValue&)> Set;  // empty: read-only
  // The Pascal type scripts see ("Boolean", "Integer", "String", "TFontStyles",
  // "TNotifyEvent", ...); for an object property its class (ClassOf) instead.
  std::string Type;
  const TClassInfo& (*ClassOf)() = nullptr;
  std::string PascalType() const;
};

class TComponent;

class TClassInfo {
public:
  using Init = void (*)(TClassInfo&);
  TClassInfo(const char* name, const TClassInfo* parent, Init init = nullptr);

  const std::string& Name() const { return name_; }
  const TClassInfo* Parent() const { return parent_; }
  bool InheritsFrom(const TClassInfo& other) const;
  // Searches this class and its ancestors, ignoring letter case.
  const TPropInfo* FindProperty(std::string_view name) const;
  // This class's own properties, in registration order.
  const std::vector<TPropInfo>& Properties() const { return props_; }
  // Creates an instance for a script (empty for classes a script cannot create).
  std::function<TObject*(TComponent* owner)> Create;

  static const TClassInfo* FindClass(std::string_view name);

  // Registration helpers: getter and setter are member functions of C.
  // C is the registering class; the members may come from one of its bases.
  template <class C, class R, class A, class MG, class MS>
  void Prop(const char* name, R (MG::*get)() const, void (MS::*set)(A)) {
    using T = std::decay_t<R>;
    TPropInfo p{name, KindOf<T>(), MakeGet<C, R, MG>(get), nullptr, TypeNameOf<T>(), ClassOfType<T>()};
    if (set) p.Set = [set](TObject& o, const TValue& v) { (static_cast<C&>(o).*set)(FromValue<std::decay_t<A>>(v)); };
    props_.push_back(std::move(p));
  }
  template <class C, class R, class MG>
  void ReadOnly(const char* name, R (MG::*get)() const) {
    using T = std::decay_t<R>;
    props_.push_back(TPropInfo{name, KindOf<T>(), MakeGet<C, R, MG>(get), nullptr, TypeNameOf<T>(), ClassOfType<T>()});
  }
  template <class C, class A, class MS>
  void WriteOnly(const char* name, void (MS::*set)(A)) {
    using T = std::decay_t<A>;
    props_.push_back(TPropInfo{name, KindOf<T>(), nullptr,
                               [set](TObject& o, const TValue& v) { (static_cast<C&>(o).*set)(FromValue<T>(v)); },
                               TypeNameOf<T>(), ClassOfType<T>()});
  }
  // An event member `std::function<...> C::*` with an adapter that calls a
  // script handler from the event's own signature.
  template <class C, class F, class M, class Adapt>
  void Event(const char* name, F M::*member, Adapt adapt) {
    props_.push_back(TPropInfo{
        name, TPropKind::pkEvent,
        [member](TObject& o) { return TValue(static_cast<bool>(static_cast<C&>(o).*member)); },
        [member, adapt](TObject& o, const TValue& v) {
          TEventHandler h = v.AsEvent();
          static_cast<C&>(o).*member = h ? adapt(h) : F();
        },
        ""});
  }
  // The common case: an event with only the sender.
  template <class C, class M>
  void NotifyEvent(const char* name, std::function<void(TObject*)> M::*member) {
    Event<C>(name, member, [](TEventHandler h) {
      return std::function<void(TObject*)>([h](TObject* s) {
        std::vector<TValue> args;
        h(s, args);
      });
    });
    props_.back().Type = "TNotifyEvent";
  }
  // The Pascal type of this class's own property `name`: what the C++ type
  // cannot say (a set, an enumeration, a colour, an event's signature).
  void SetType(const char* name, const char* pascalType);

  template <class T>
  static std::string TypeNameOf() {
    if constexpr (std::is_same_v<T, bool>) return "Boolean";
    else if constexpr (std::is_enum_v<T>) return "";  // named by SetType
    else if constexpr (std::is_integral_v<T>) return "Integer";
    else if constexpr (std::is_same_v<T, std::wstring>) return "String";
    else return "";
  }
  template <class T>
  static auto ClassOfType() -> const TClassInfo& (*)() {
    if constexpr (std::is_pointer_v<T>) return &std::remove_pointer_t<T>::StaticClass;
    else return nullptr;
  }

  template <class T>
  static constexpr TPropKind KindOf() {
    if constexpr (std::is_same_v<T, bool>) return TPropKind::pkBool;
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) return TPropKind::pkInt;
    else if constexpr (std::is_same_v<T, std::wstring>) return TPropKind::pkString;
    else return TPropKind::pkObject;
  }
  template <class T>
  static TValue ToValue(const T& x) {
    if constexpr (std::is_same_v<T, bool>) return TValue(x);
    else if constexpr (std::is_enum_v<T>) return TValue(static_cast<int64_t>(x));
    else if constexpr (std::is_integral_v<T>) return TValue(static_cast<int64_t>(x));
    else if constexpr (std::is_same_v<T, std::wstring>) return TValue(x);
    else return TValue(static_cast<TObject*>(x));
  }
  template <class T>
  static T FromValue(const TValue& v) {
    if constexpr (std::is_same_v<T, bool>) return v.AsBool();
    else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) return static_cast<T>(v.AsInt());
    else if constexpr (std::is_same_v<T, std::wstring>) return v.AsString();
    else return dynamic_cast<T>(v.AsObject());
  }

private:
  template <class C, class R, class MG>
  static std::function<TValue(TObject&)> MakeGet(R (MG::*get)() const) {
    return [get](TObject& o) { return ToValue<std::decay_t<R>>((static_cast<C&>(o).*get)()); };
  }

  std::string name_;
  const TClassInfo* parent_;
  std::vector<TPropInfo> props_;
};

// Base of every object a script can see.
class TObject {
public:
  virtual ~TObject() = default;
  static const TClassInfo& StaticClass();
  virtual const TClassInfo& ClassType() const { return StaticClass(); }
  const std::string& ClassName() const { return ClassType().Name(); }

  // Property access by name; a missing or read-only property raises Exception.
  TValue GetProperty(std::string_view name);
  void SetProperty(std::string_view name, const TValue& value);
};

#define ORVO_CLASS_INFO                                   \
public:                                                   \
  static const ::orvo::TClassInfo& StaticClass();        \
  const ::orvo::TClassInfo& ClassType() const override { return StaticClass(); }

}  // namespace orvo
