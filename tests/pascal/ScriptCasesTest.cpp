// Runs every tests/pascal/cases/*.pas. A case calls its procedure Main; the
// lines Main writes with Log are compared with the file's "// expect: TEXT"
// comments in order. "// expect runtime error: TEXT" says Main ends with that
// script error, "// expect error line: N" at which source line, and
// "// expect compile error: TEXT" that compiling gives exactly that error.
// Cases also see a test class with an owner, as the engine's controls have:
//   TTestItem = class: constructor Create(AOwner: TTestItem); Name: String;
//   ChildCount: Integer; Free frees the item and the items it owns;
//   TTestLabel = class(TTestItem): Caption: String, created by TTestItem's constructor.
// and the engine's event prototypes (a routine named like an event must match it).
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pascal/Compiler.h"
#include "pascal/EventDeclarations.h"
#include "pascal/Runtime.h"

using namespace orvo::pascal;
namespace fs = std::filesystem;

namespace {

struct TExpect {
  std::vector<std::string> output;
  std::string runtimeError;
  int errorLine = 0;
  std::string compileError;
};

TExpect ReadExpectations(const std::string& src) {
  TExpect e;
  std::istringstream in(src);
  std::string line;
  auto after = [&](const std::string& tag, std::string& out) {
    size_t p = line.find(tag);
    if (p == std::string::npos) return false;
    out = line.substr(p + tag.size());
    while (!out.empty() && (out.back() == '\r' || out.back() == ' ')) out.pop_back();
    return true;
  };
  while (std::getline(in, line)) {
    std::string v;
    if (after("// expect runtime error: ", v)) e.runtimeError = v;
    else if (after("// expect compile error: ", v)) e.compileError = v;
    else if (after("// expect error line: ", v)) e.errorLine = std::stoi(v);
    else if (after("// expect: ", v)) e.output.push_back(v);
  }
  return e;
}

std::vector<std::string> CaseFiles() {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(ORVO_PASCAL_CASES))
    if (entry.path().extension() == ".pas") files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

// An engine-like object: an owner frees what it owns, and tells the runtime,
// so script references to the children become freed references.
struct TTestItem {
  virtual ~TTestItem();
  TScriptRuntime* rt = nullptr;
  TTestItem* owner = nullptr;
  std::vector<TTestItem*> children;
  std::string name;
};
TTestItem::~TTestItem() {
  while (!children.empty()) delete children.back();
  if (owner) owner->children.erase(std::find(owner->children.begin(), owner->children.end(), this));
  rt->ObjectFreed(this);
}
struct TTestLabel : TTestItem {
  std::string caption;
};

// The items without owner that the script did not free.
struct TTestItems {
  std::vector<TTestItem*> roots;
  ~TTestItems() {
    for (TTestItem* r : roots) delete r;
  }
};

void RegisterTestItem(TScriptRuntime& rt, TTestItems& items) {
  TClassDecl decl;
  decl.name = "TTestItem";
  decl.properties.push_back({"Name", "String", {}, true, true, false});
  decl.properties.push_back({"ChildCount", "Integer", {}, true, false, false});
  decl.constructors.push_back("constructor Create(AOwner: TTestItem);");
  const int labelClass = static_cast<int>(rt.Declarations().classes.size()) + 1;
  rt.RegisterClass(decl, [&rt, &items, labelClass](const std::string& member, TMemberKind kind, TNativeCall& c) {
    if (kind == TMemberKind::Constructor) {
      // the one constructor makes items and labels
      TTestItem* item = c.SelfClass() == labelClass ? new TTestLabel : new TTestItem;
      item->rt = &rt;
      item->owner = static_cast<TTestItem*>(c.Object(0));
      if (item->owner) item->owner->children.push_back(item);
      else items.roots.push_back(item);
      c.SetResultObject(item, c.SelfClass() == labelClass ? "TTestLabel" : "TTestItem");
      return true;
    }
    auto* self = static_cast<TTestItem*>(c.Self());
    if (kind == TMemberKind::Free) {
      auto root = std::find(items.roots.begin(), items.roots.end(), self);
      if (root != items.roots.end()) items.roots.erase(root);
      delete self;
    } else if (member == "NAME" && kind == TMemberKind::GetProperty) {
      c.SetResultStr(self->name);
    } else if (member == "NAME" && kind == TMemberKind::SetProperty) {
      self->name = c.Str(0);
    } else if (member == "CHILDCOUNT") {
      c.SetResultInt(static_cast<int64_t>(self->children.size()));
    } else {
      return false;
    }
    return true;
  });
  TClassDecl label;
  label.name = "TTestLabel";
  label.parent = "TTestItem";
  label.properties.push_back({"Caption", "String", {}, true, true, false});
  rt.RegisterClass(label, [](const std::string& member, TMemberKind kind, TNativeCall& c) {
    if (member != "CAPTION" || (kind != TMemberKind::GetProperty && kind != TMemberKind::SetProperty)) return false;
    auto* self = static_cast<TTestLabel*>(static_cast<TTestItem*>(c.Self()));
    if (kind == TMemberKind::GetProperty) c.SetResultStr(self->caption);
    else self->caption = c.Str(0);
    return true;
  });
}

class ScriptCase : public testing::TestWithParam<std::string> {};

TEST_P(ScriptCase, Runs) {
  std::ifstream in(std::string(ORVO_PASCAL_CASES) + "/" + GetParam(), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string src = ss.str();
  const TExpect expect = ReadExpectations(src);

  TScriptRuntime rt;
  TTestItems items;  // freed before the runtime
  RegisterTestItem(rt, items);
  for (const std::string& d : SetupEventDeclarations()) rt.RegisterEvent(d);
  std::vector<std::string> output;
  rt.RegisterFunction("procedure Log(S: String);", [&](TNativeCall& c) {
    output.push_back(c.Str(0));
    return true;
  });
  TCompileResult res = CompileScript(src, GetParam(), rt.Declarations());
  if (!expect.compileError.empty()) {
    ASSERT_FALSE(res.Ok()) << "compiled although an error was expected";
    EXPECT_EQ(expect.compileError, res.errors[0]);
    return;
  }
  ASSERT_TRUE(res.Ok()) << res.errors[0];
  rt.Load(res.code);
  rt.LoadDebugInfo(res.debugInfo);
  rt.SetStepLimit(50'000'000);
  int main = rt.FindProc("Main");
  ASSERT_GE(main, 0) << "the case has no procedure Main";
  std::string error;
  uint32_t line = 0, col = 0;
  try {
    rt.Call(main, {});
  } catch (const EScriptError& e) {
    error = e.Message();
    rt.Debug()->FindLine(e.Proc(), e.Pos(), line, col);
  }
  EXPECT_EQ(expect.runtimeError, error);
  if (expect.errorLine) {
    EXPECT_EQ(static_cast<uint32_t>(expect.errorLine), line);
  }
  EXPECT_EQ(expect.output, output);
}

std::string CaseName(const testing::TestParamInfo<std::string>& info) {
  std::string n = info.param.substr(0, info.param.size() - 4);
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptCase, testing::ValuesIn(CaseFiles()), CaseName);

}  // namespace
