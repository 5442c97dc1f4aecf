#include "EntryConditions.h"

#include <cstring>

#include "base/Exception.h"
#include "base/SimpleExpression.h"
#include "base/StringFunc.h"

namespace orvo::pack {
namespace {

// The condition strings of one record, found by their field names in the
// record's field table.
struct TConditionFields {
  std::string *Components = nullptr, *Tasks = nullptr, *Languages = nullptr, *Types = nullptr;
  std::string *Check = nullptr, *BeforeInstall = nullptr, *AfterInstall = nullptr;

  void String(const char* name, std::string& s) {
    for (auto [field, slot] : {std::pair{"Components", &Components}, {"Tasks", &Tasks}, {"Languages", &Languages},
                               {"Types", &Types}, {"Check", &Check}, {"BeforeInstall", &BeforeInstall},
                               {"AfterInstall", &AfterInstall}})
      if (!std::strcmp(name, field)) *slot = &s;
  }
  template <class T>
  void Field(uint32_t, const char*, T&) {}
  void Version(uint32_t, const char*, TSetupVersionData&) {}
  template <size_t N>
  void Bytes(uint32_t, const char*, std::array<uint8_t, N>&) {}
  template <unsigned B, class E, size_t NN>
  void Options(uint32_t, const char*, TOptionSet<B, E>&, const std::array<const char*, NN>&) {}
  void LeadBytes(uint32_t, const char*, TLeadByteSet&) {}
};

// The names entries of one kind define, and which of them are referred to.
struct TNameSet {
  const char* Kind;    // "component", for messages
  const char* Plural;  // "components"
  std::vector<std::string> Names;
  std::vector<bool> Referred;

  int Find(const std::string& name) const {
    for (size_t i = 0; i < Names.size(); ++i)
      if (SameText(Names[i], name)) return int(i);  // the engine compares names case-insensitively
    return -1;
  }
  std::string Unknown(const std::string& name) const {
    std::string text = std::string("no ") + Kind + " named \"" + name + "\"";
    if (Names.empty()) return text + ": the project defines no " + Plural;
    text += " (the " + std::string(Plural) + ":";
    for (size_t i = 0; i < Names.size(); ++i) text += (i ? ", \"" : " \"") + Names[i] + "\"";
    return text + ")";
  }
};

class TConditionChecker {
public:
  TConditionChecker(const TProject& p, const TProjectErrors& errors) : project_(p), errors_(errors) {}

  TNameSet Components{"component", "components", {}, {}};
  TNameSet Tasks{"task", "tasks", {}, {}};
  TNameSet Languages{"language", "languages", {}, {}};
  TNameSet Types{"type", "types", {}, {}};

  template <class R>
  void Check(R& record, const std::string& where) {
    TConditionFields f;
    VisitRecord(f, record);
    if (f.Components) Names(*f.Components, where + ".Components", Components);
    if (f.Tasks) Names(*f.Tasks, where + ".Tasks", Tasks);
    if (f.Languages) Names(*f.Languages, where + ".Languages", Languages);
    if (f.Types) TypeList(*f.Types, where + ".Types");
    if (f.Check) Call(*f.Check, where + ".Check", false);
    if (f.BeforeInstall) Call(*f.BeforeInstall, where + ".BeforeInstall", true);
    if (f.AfterInstall) Call(*f.AfterInstall, where + ".AfterInstall", true);
  }

private:
  // A Components, Tasks or Languages expression: parsed with the engine's
  // settings, every identifier looked up (none is skipped as lazy).
  void Names(const std::string& text, const std::string& where, TNameSet& set) {
    if (text.empty()) return;
    std::string unknown;
    TSimpleExpression e;
    e.Expression = text;
    e.ImplicitOr = true;
    e.OnEvalIdentifier = [&](TSimpleExpression&, const std::string& name, const TExprParams&) {
      int i = set.Find(name);
      if (i < 0 && unknown.empty()) unknown = name;
      if (i >= 0) set.Referred[size_t(i)] = true;
      return true;
    };
    Parse(e, where);
    if (!unknown.empty()) errors_.Fail(where, set.Unknown(unknown));
  }

  // A component's Types: type names separated by commas, blanks around them ignored.
  void TypeList(const std::string& text, const std::string& where) {
    size_t start = 0;
    while (start <= text.size()) {
      size_t comma = text.find(',', start);
      if (comma == std::string::npos) comma = text.size();
      const std::string name = Trim(std::string_view(text).substr(start, comma - start));
      if (!name.empty() && Types.Find(name) < 0) errors_.Fail(where, Types.Unknown(name));
      start = comma + 1;
    }
  }

  // Check (an expression of calls) or BeforeInstall / AfterInstall (one call):
  // the syntax only; the calls go to the package's script.
  void Call(const std::string& text, const std::string& where, bool single) {
    if (text.empty()) return;
    if (project_.ScriptFile.empty()) errors_.Fail(where, "calls a script function, but the project has no \"Script\"");
    TSimpleExpression e;
    e.Expression = text;
    e.ParametersAllowed = true;
    e.SingleIdentifierMode = single;
    Parse(e, where);
  }

  void Parse(TSimpleExpression& e, const std::string& where) {
    try {
      e.Eval();
    } catch (const Exception& x) {
      errors_.Fail(where, "the expression \"" + e.Expression + "\" does not parse: " + x.Message());
    }
  }

  const TProject& project_;
  const TProjectErrors& errors_;
};

void Define(TNameSet& set, const std::string& name) {
  set.Names.push_back(name);
  set.Referred.push_back(false);
}

}  // namespace

void CheckEntryConditions(TProject& p, const TProjectErrors& errors) {
  TConditionChecker c(p, errors);
  for (const auto& e : p.Data.ComponentEntries) Define(c.Components, e.Name);
  for (const auto& e : p.Data.TaskEntries) Define(c.Tasks, e.Name);
  for (const auto& e : p.Data.TypeEntries) Define(c.Types, e.Name);
  for (const auto& l : p.Languages) Define(c.Languages, l.Entry.Name);

  ForEachEntryKind([&](auto kind) {
    if constexpr (kind != seLanguage && kind != seCustomMessage && kind != sePermission && kind != seFileLocation) {
      auto& list = p.Data.Entries<kind>();
      for (size_t i = 0; i < list.size(); ++i)
        c.Check(list[i], std::string(kSetupEntryLayouts[kind].Name) + "[" + std::to_string(i) + "]");
    }
  });
  // The file entries wait in p.Files until the builder has matched their sources.
  for (auto& f : p.Files) c.Check(f.Entry, f.Where);

  // A component or task "carries entries of its own" when an entry's condition
  // names it; the check list lets such an item stay checked without its children.
  for (size_t i = 0; i < p.Data.ComponentEntries.size(); ++i) p.Data.ComponentEntries[i].Used = c.Components.Referred[i];
  for (size_t i = 0; i < p.Data.TaskEntries.size(); ++i) p.Data.TaskEntries[i].Used = c.Tasks.Referred[i];
}

}  // namespace orvo::pack
