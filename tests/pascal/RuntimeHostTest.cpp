// The runtime's host side: native functions registered by declaration text
// (family handlers, var parameters, arrays), engine classes with properties,
// indexed and default properties, methods and events, the step limit, the
// debugger hooks, and the loader's refusal of damaged code.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "pascal/Bytecode.h"
#include "pascal/Compiler.h"
#include "pascal/Runtime.h"

using namespace orvo::pascal;

namespace {

// Compiles against what is registered in `rt` at that moment, so preludes, functions and classes
// have to be registered before this call or the script will not know them. The assertion is fatal
// only for this helper: after a compile error it returns and the calling test goes on without a
// loaded script.
void Load(TScriptRuntime& rt, const std::string& src) {
  TCompileResult c = CompileScript(src, "host.pas", rt.Declarations());
  ASSERT_TRUE(c.Ok()) << c.errors[0];
  rt.Load(c.code);
  rt.LoadDebugInfo(c.debugInfo);
}

// Calls a routine by name and returns its result as text. The result is kept in a variable so that
// it is still alive while StrOf reads it.
std::string CallStr(TScriptRuntime& rt, const char* name, std::vector<TCallArg> args = {}) {
  TVar r = rt.Call(rt.FindProc(name), args);
  return StrOf(r.Get());
}

TEST(RuntimeHost, NativeFamilyWithVarParametersAndArrays) {
  TScriptRuntime rt;
  std::vector<std::string> calls;
  // One handler serves the four declarations and tells them apart by name. Parameters are numbered
  // from 0 in the order of the declaration, so in Split the list `Parts` is number 1.
  rt.RegisterFamily({"function Twice(const S: String): String;", "procedure Split(S: String; var Parts: TArrayOfString);",
                     "function Bump(var N: Integer; By: Integer): Boolean;", "procedure NotHandled;"},
                    [&](TNativeCall& c) {
                      // The name arrives in upper case, however the declaration writes it. It is
                      // recorded before the handler decides anything, so a call that is then
                      // declined is recorded too.
                      calls.push_back(c.Name());
                      if (c.Name() == "TWICE") {
                        c.SetResultStr(c.Str(0) + c.Str(0));
                      } else if (c.Name() == "SPLIT") {
                        std::vector<std::string> parts;
                        std::string s = c.Str(0);
                        // Cuts the text at each comma. For 'a,bb,ccc' the loop pushes "a" and
                        // "bb", erasing each with its comma, and the rest, "ccc", is pushed after
                        // the loop.
                        for (size_t p; (p = s.find(',')) != std::string::npos; s.erase(0, p + 1)) parts.push_back(s.substr(0, p));
                        parts.push_back(s);
                        c.SetVarStrArray(1, parts);
                      } else if (c.Name() == "BUMP") {
                        // Writes to the script's own variable: N is 1 and By is 41, so N is 42
                        // when Bump returns.
                        c.SetVarInt(0, c.Int(0) + c.Int(1));
                        c.SetResultBool(true);
                      } else {
                        // Returning false means that the handler does not know the function; the
                        // script call then ends with the "Could not call proc" error checked
                        // below.
                        return false;
                      }
                      return true;
                    });
  Load(rt, R"(
function Run: String;
var P: TArrayOfString; N: Integer;
begin
  Split('a,bb,ccc', P);
  N := 1;
  if Bump(N, 41) then Result := Twice(P[1]) + IntToStr(GetArrayLength(P)) + IntToStr(N);
end;
procedure Unhandled;
begin
  NotHandled;
end;
begin end.)");
  // P[1] is "bb", doubled to "bbbb"; then come the array length 3 and N, 42.
  EXPECT_EQ("bbbb342", CallStr(rt, "Run"));
  // This has to come before the call of Unhandled, which would add one more name to the list.
  EXPECT_EQ((std::vector<std::string>{"SPLIT", "BUMP", "TWICE"}), calls);
  try {
    rt.Call(rt.FindProc("Unhandled"), {});
    FAIL() << "no error";
  } catch (const EScriptError& e) {
    EXPECT_EQ("Could not call proc", e.Message());
  }
}

// A native function fills a record that the script passes as a var parameter, one field at a time
// by number.
TEST(RuntimeHost, NativeWritesFieldsOfAVarRecord) {
  TScriptRuntime rt;
  rt.AddPrelude("type TFindRec = record Name: String; Attributes, SizeHigh, SizeLow: Cardinal; FindHandle: Integer; end;");
  rt.RegisterFunction("function FindFirst(const FileName: String; var FindRec: TFindRec): Boolean;", [](TNativeCall& c) {
    TVar name(MakeStr(c.Str(0) + ".txt"), true);
    c.SetVarField(1, 0, name.Get());
    // Fields are counted one by one, also where several share a type: Name 0, Attributes 1,
    // SizeHigh 2, SizeLow 3. Moving a field in the prelude means changing the numbers here.
    c.SetVarField(1, 3, MakeInt(1234));
    c.SetResultBool(true);
    return true;
  });
  Load(rt, "function Run: String;\nvar R: TFindRec;\nbegin\n  if FindFirst('a', R) then Result := R.Name + IntToStr(R.SizeLow);\nend;\nbegin end.");
  EXPECT_EQ("a.txt1234", CallStr(rt, "Run"));
}

// No runtime is needed: the compiler takes the declarations as text. They give it the parameter
// count, and limits on nesting and expression length turn extreme input into an ordinary compile
// error.
TEST(RuntimeHost, CompilerChecksCallsAgainstDeclarations) {
  TNativeDeclarations d;
  d.functions.push_back("function GetIniInt(const Section, Key: String; const Default, Min, Max: Longint; const Filename: String): Longint;");
  TCompileResult c = CompileScript("procedure P;\nbegin\n  GetIniInt('a', 'b', 1, 2);\nend;\nbegin end.", "p.pas", d);
  ASSERT_FALSE(c.Ok());
  EXPECT_EQ("p.pas(3:3): Error: Not enough actual parameters", c.errors[0]);
  EXPECT_EQ("GetIniInt", DeclarationName(d.functions[0]));
  // hostile nesting is an error, not a stack overflow of the compiler
  std::string deep = "function F: Integer;\nbegin\n  Result := " + std::string(5000, '(') + "1" + std::string(5000, ')') + ";\nend;\nbegin end.";
  TCompileResult n = CompileScript(deep, "n.pas", d);
  ASSERT_FALSE(n.Ok());
  EXPECT_NE(std::string::npos, n.errors[0].find("Error: Nesting too deep")) << n.errors[0];
  // A chain of 20000 additions has no brackets at all, so it does not run into the nesting limit
  // but into a separate one for the size of an expression.
  std::string chain = "function F: Integer;\nbegin\n  Result := Result";
  for (int i = 0; i < 20000; ++i) chain += "+1";
  TCompileResult ch = CompileScript(chain + ";\nend;\nbegin end.", "c.pas", d);
  ASSERT_FALSE(ch.Ok());
  EXPECT_NE(std::string::npos, ch.errors[0].find("Error: Expression too complex")) << ch.errors[0];
  // The name is taken from the declaration as written, with its case kept, and also when no
  // parameter list follows it.
  EXPECT_EQ("WizardForm", DeclarationName("function WizardForm: TWizardForm;"));
  EXPECT_EQ("Abort", DeclarationName("procedure Abort;"));
}

// The host object behind the script's class. The script reaches it through a pointer, so it has to
// outlive the runtime's use of it.
struct TCounter {
  int value = 0;
  std::vector<std::string> items{"zero", "one", "two"};
  // Holds the script routine assigned to the event, or nothing until the script assigns one; the
  // host calls it later.
  TVar onChange;
};

TEST(RuntimeHost, EngineClassesWithPropertiesMethodsAndEvents) {
  TScriptRuntime rt;
  TCounter counter;
  rt.AddPrelude("type TNotifyEvent = procedure(Sender: TObject) of object;");
  TClassDecl cls;
  cls.name = "TCounter";
  // After the name, the type and the index types come three flags: readable, writable, and default
  // property. Items is readable, not writable and the default, which lets the script write C[2]
  // for C.Items[2].
  cls.properties.push_back({"Value", "Integer", {}, true, true, false});
  cls.properties.push_back({"Items", "String", {"Integer"}, true, false, true});
  cls.properties.push_back({"OnChange", "TNotifyEvent", {}, true, true, false});
  cls.methods.push_back("function Add(N: Integer): Integer;");
  // One handler for all members of the class, called with the member's name in upper case.
  // Properties arrive under the same name for reading and writing, and `kind` tells which. Arg 0
  // is the new value when a property is set, and the index when Items is read.
  rt.RegisterClass(cls, [&](const std::string& member, TMemberKind kind, TNativeCall& c) {
    // The pointer is the one given to SetResultObject by the function Counter below, so the cast
    // has to match what that function hands out.
    auto* self = static_cast<TCounter*>(c.Self());
    if (member == "VALUE" && kind == TMemberKind::GetProperty) c.SetResultInt(self->value);
    else if (member == "VALUE" && kind == TMemberKind::SetProperty) self->value = static_cast<int>(c.Int(0));
    else if (member == "ITEMS") {
      int64_t i = c.Int(0);
      // Checked before the conversion to size_t, in which a negative index would turn into a huge
      // one. The exception passes through the runtime and reaches the caller as a script error.
      if (i < 0 || i >= static_cast<int64_t>(self->items.size())) throw orvo::Exception("List index out of bounds");
      c.SetResultStr(self->items[static_cast<size_t>(i)]);
    } else if (member == "ONCHANGE" && kind == TMemberKind::SetProperty) self->onChange = TVar(c.Arg(0));
    else if (member == "ONCHANGE") c.SetResult(self->onChange.Get());
    else if (member == "ADD") {
      // Add changes the counter and returns the new value, which the script ignores here: a
      // function may be called as a statement.
      self->value += static_cast<int>(c.Int(0));
      c.SetResultInt(self->value);
    } else return false;
    return true;
  });
  rt.RegisterFunction("function Counter: TCounter;", [&](TNativeCall& c) {
    // Hands out the same address at each call, and that is why `C = Counter` holds in the script.
    c.SetResultObject(&counter, "TCounter");
    return true;
  });
  Load(rt, R"(
var Changes: Integer;
procedure Changed(Sender: TObject);
begin
  Changes := Changes + 1 + TCounter(Sender).Value;
end;
function Run: String;
var C: TCounter;
begin
  C := Counter;
  C.Value := 5;
  C.Add(10);
  C.OnChange := @Changed;
  with C do Value := Value + 1;
  Result := IntToStr(C.Value) + C.Items[1] + C[2];
  if C = Counter then Result := Result + ' same';
  if C.OnChange <> nil then Result := Result + ' set';
end;
function Changes2: Integer;
begin
  Result := Changes;
end;
function BadIndex: String;
begin
  Result := Counter.Items[7];
end;
begin end.)");
  // Value goes from 5 to 15 through Add and to 16 through the `with` statement. Then follow
  // Items[1], "one", and C[2], "two", through the default property.
  EXPECT_EQ("16onetwo same set", CallStr(rt, "Run"));
  EXPECT_EQ(16, counter.value);
  // the engine fires the event the script assigned
  auto* self = new THostObject;
  // The sender is built by hand with a pointer and no class name. The script's cast
  // TCounter(Sender) accepts it, and Value is read from the counter itself.
  self->ptr = &counter;
  TVar sender(MakeObj(TTag::Obj, self), true);
  rt.CallValue(counter.onChange.Get(), {sender});
  // The handler adds 1 and the counter's value, 16, to a global that starts at 0. Globals keep
  // their value between calls, so a second routine can report it.
  EXPECT_EQ(17, rt.Call(rt.FindProc("Changes2"), {}).Get().i);
  try {
    rt.Call(rt.FindProc("BadIndex"), {});
    FAIL() << "no error";
  } catch (const EScriptError& e) {
    EXPECT_EQ("List index out of bounds", e.Message());
    // The script error keeps the C++ exception that caused it, so a host can look at the original.
    EXPECT_TRUE(e.Original() != nullptr);
  }
}

// Make is declared to return TBase, but each object carries the name of its own class, and the
// casts and `is` go by that name. TDerived and TOther share a base and are not related otherwise.
TEST(RuntimeHost, ClassCastsAreCheckedAndIsTestsTheClass) {
  TScriptRuntime rt;
  int objects[3];
  // The classes have no members, so there is nothing to handle.
  auto none = [](const std::string&, TMemberKind, TNativeCall&) { return false; };
  rt.RegisterClass({"TBase", "", {}, {}}, none);
  rt.RegisterClass({"TDerived", "TBase", {}, {}}, none);
  rt.RegisterClass({"TOther", "TBase", {}, {}}, none);
  rt.RegisterFunction("function Make(Kind: Integer): TBase;", [&](TNativeCall& c) {
    int k = static_cast<int>(c.Int(0));
    // Kind 0 gives nil, 1 a TDerived and 2 a TOther.
    if (k == 0) c.SetResultObject(nullptr, "");
    else c.SetResultObject(&objects[k], k == 1 ? "TDerived" : "TOther");
    return true;
  });
  Load(rt, R"(
function Test(Kind: Integer): String;
var D: TDerived;
begin
  if Make(Kind) is TDerived then Result := 'is ' else Result := 'not ';
  D := TDerived(Make(Kind));
  Result := Result + 'cast';
end;
function TestAs(Kind: Integer): String;
var B: TBase; D: TDerived;
begin
  D := Make(Kind) as TDerived;
  B := D as TBase;  // an upcast
  if B = nil then Result := 'nil' else Result := 'as';
  if (Make(Kind) as TDerived) is TDerived then Result := Result + ' is';
end;
begin end.)");
  EXPECT_EQ("is cast", CallStr(rt, "Test", {TCallArg::Int(1)}));
  // Nil is not a TDerived for `is`, yet casting it raises no error.
  EXPECT_EQ("not cast", CallStr(rt, "Test", {TCallArg::Int(0)}));
  EXPECT_EQ("as is", CallStr(rt, "TestAs", {TCallArg::Int(1)}));
  // With nil both `as` casts give nil again, and the last test adds no " is", because `is` is
  // false for nil.
  EXPECT_EQ("nil", CallStr(rt, "TestAs", {TCallArg::Int(0)}));
  for (const char* proc : {"Test", "TestAs"}) {
    try {
      // A TOther is a TBase but not a TDerived, so the hard cast in Test and the `as` in TestAs
      // both have to fail, with the same message.
      CallStr(rt, proc, {TCallArg::Int(2)});
      FAIL() << "no error";
    } catch (const EScriptError& e) {
      EXPECT_EQ("Invalid typecast", e.Message());
    }
  }
}

// Both faults are found by the compiler, from the types alone: the left side of `as` has to be an
// object and the right side a class. Nothing is loaded or run.
TEST(RuntimeHost, AsNeedsAnObjectAndAClassType) {
  TScriptRuntime rt;
  rt.RegisterClass({"TBase", "", {}, {}}, [](const std::string&, TMemberKind, TNativeCall&) { return false; });
  TCompileResult r1 = CompileScript("var I: Integer; B: TBase; begin B := I as TBase; end.", "t.pas", rt.Declarations());
  ASSERT_FALSE(r1.Ok());
  EXPECT_NE(std::string::npos, r1.errors[0].find("Object expected")) << r1.errors[0];
  TCompileResult r2 = CompileScript("var B: TBase; begin B := B as Integer; end.", "t.pas", rt.Declarations());
  ASSERT_FALSE(r2.Ok());
  EXPECT_NE(std::string::npos, r2.errors[0].find("Class type expected")) << r2.errors[0];
}

TEST(RuntimeHost, CallByNameConvertsArgumentsAndDropsThePlaceholder) {
  TScriptRuntime rt;
  Load(rt, R"(
function NoArgs: Boolean;
begin
  Result := True;
end;
procedure SetIt(var B: Boolean; V: Boolean);
begin
  B := V;
end;
function Echo(S: String; N: Cardinal): String;
begin
  Result := S + IntToStr(N);
end;
begin end.)");
  // NoArgs declares no parameter but is given one argument; it is dropped and the call goes
  // through. The lower-case name shows that lookup ignores case.
  EXPECT_EQ(1, rt.Call(rt.FindProc("noargs"), {TCallArg::Str("")}).Get().i);
  bool b = false;
  // The argument carries the address of `b`, and what the script stores in its var parameter is
  // there when the call returns. The two calls use different values, so an unchanged `b` cannot
  // pass both.
  rt.Call(rt.FindProc("SetIt"), {TCallArg::BoolRef(&b), TCallArg::Bool(true)});
  EXPECT_TRUE(b);
  rt.Call(rt.FindProc("SetIt"), {TCallArg::BoolRef(&b), TCallArg::Bool(false)});
  EXPECT_FALSE(b);
  // A Cardinal holds 32 bits without a sign, so -1 arrives as 4294967295.
  EXPECT_EQ("x4294967295", CallStr(rt, "Echo", {TCallArg::Str("x"), TCallArg::Int(-1)}));
  // Conversion works in one direction only: a number is not turned into text for a String
  // parameter.
  EXPECT_THROW(rt.Call(rt.FindProc("Echo"), {TCallArg::Int(1), TCallArg::Int(1)}), EScriptError);
  // text for a number or a Boolean is converted; other text is a mismatch
  EXPECT_EQ("y7", CallStr(rt, "Echo", {TCallArg::Str("y"), TCallArg::Str("7")}));
  rt.Call(rt.FindProc("SetIt"), {TCallArg::BoolRef(&b), TCallArg::Str("true")});
  EXPECT_TRUE(b);
  EXPECT_THROW(rt.Call(rt.FindProc("Echo"), {TCallArg::Str("y"), TCallArg::Str("seven")}), EScriptError);
  // An argument too few is an error; the missing parameter does not get a default value.
  EXPECT_THROW(rt.Call(rt.FindProc("Echo"), {TCallArg::Str("x")}), EScriptError);
  // The program's main body cannot be looked up by name; -1 is the answer for a name that is not
  // found.
  EXPECT_EQ(-1, rt.FindProc("!main"));
}

// Two ways of never ending: a loop, and a recursion in which each level has an empty except block.
// Such a block must not let the script swallow the error and go on for ever, so the error has to
// reach the host.
TEST(RuntimeHost, StepLimitStopsEndlessLoops) {
  TScriptRuntime rt;
  Load(rt, "procedure Spin;\nbegin\n  while True do;\nend;\nprocedure Rec;\nbegin\n  try Rec; except end;\nend;\nbegin end.");
  rt.SetStepLimit(100000);
  for (const char* name : {"Spin", "Rec"}) {
    try {
      rt.Call(rt.FindProc(name), {});
      FAIL() << name << ": no error";
    } catch (const EScriptError& e) {
      // Either message will do, since the recursion may meet the stack limit or the step limit
      // first.
      EXPECT_TRUE(e.Message() == "Script ran too long" || e.Message() == "Stack overflow") << e.Message();
    }
  }
}

TEST(RuntimeHost, LineHookAndDescribeVariable) {
  TScriptRuntime rt;
  Load(rt, "var G: Integer;\nprocedure P(A: Integer);\nvar S: String;\nbegin\n  S := 'v';\n  G := A;\nend;\nbegin end.");
  std::vector<uint32_t> lines;
  std::vector<std::string> described;
  rt.SetLineHook([&](uint32_t proc, uint32_t pos, bool paused) {
    uint32_t line, col;
    // The hook gets a routine and a code position; the debug info turns them into a source line.
    // It is there because Load also loads it.
    ASSERT_TRUE(rt.Debug()->FindLine(proc, pos, line, col));
    lines.push_back(line);
    if (line == 6) {
      // Variables of a routine are numbered with the parameters first: A is 0 and the local S is
      // 1.
      described.push_back(rt.DescribeVariable(static_cast<int>(proc), 1, ""));
      described.push_back(rt.DescribeVariable(static_cast<int>(proc), 0, ""));
    }
    EXPECT_TRUE(paused);
  });
  rt.SetDebugging(true);
  // With StepInto the runtime stops at each line, so the hook is told that it is paused each time.
  rt.SetDebugMode(TDebugMode::StepInto);
  rt.Call(rt.FindProc("P"), {TCallArg::Int(9)});
  EXPECT_EQ((std::vector<uint32_t>{5, 6, 7}), lines);
  EXPECT_EQ((std::vector<std::string>{"S = 'v'", "A = 9"}), described);
  // Routine number -1 stands for the globals.
  EXPECT_EQ("G = 9", rt.DescribeVariable(-1, 0, ""));
}

// Every truncation and every single-byte change of valid code either fails to
// load with a clear error or loads and runs without harm.
TEST(RuntimeHost, InitialisedGlobalsLoadAndOlderCodeStillLoads) {
  TNativeDeclarations none;
  TCompileResult c = CompileScript(R"(
var N: Integer = 5; S: String = 'x'; D: Double = 0.5;
function Get: String;
begin
  Result := IntToStr(N) + S + FloatToStr(D);
end;
begin end.)", "g.pas", none);
  ASSERT_TRUE(c.Ok()) << c.errors[0];
  {
    TScriptRuntime rt;
    rt.Load(c.code);
    EXPECT_EQ("5x0.5", CallStr(rt, "Get"));
  }
  // version 1 code had no initial values: it loads, its globals start empty
  TScriptCode old = LoadScriptCode(c.code);
  // With its table emptied, the code is saved as in version 1, except for the table's count and
  // the version number, which the next lines take away.
  old.globalValues.clear();
  std::string v1 = SaveScriptCode(old);
  // Makes sure that the last four bytes are the count of an empty table before they are cut off.
  // If the format gets something after the table, this fails instead of cutting the wrong bytes.
  ASSERT_EQ(0, v1.compare(v1.size() - 4, 4, std::string(4, '\0')));
  v1.resize(v1.size() - 4);
  // Byte 8 holds the version number. The tests change it in place to make the same bytes claim
  // another version.
  v1[8] = 1;
  TScriptRuntime rt1;
  rt1.Load(v1);
  // An Integer and a Double without a value read as 0, and the String adds nothing between them.
  EXPECT_EQ("00", CallStr(rt1, "Get"));
  // version 2 without the table, and unknown versions, are refused
  v1[8] = 2;
  // The same bytes, now marked as version 2, are refused: that version has to have the table which
  // was cut off.
  EXPECT_THROW(LoadScriptCode(v1), orvo::Exception);
  v1[8] = 3;
  EXPECT_THROW(LoadScriptCode(v1), orvo::Exception);
  // an initial value must fit its global
  TScriptCode bad = LoadScriptCode(c.code);
  // The lines below index the entries by position, in the order of the declarations: N, S, D.
  ASSERT_EQ(3u, bad.globalValues.size());
  std::swap(bad.globalValues[0].constant, bad.globalValues[1].constant);  // a string for an Integer
  EXPECT_THROW(ValidateScriptCode(bad), orvo::Exception);
  // Each fault starts from a freshly loaded copy, so a refusal cannot come from the fault before
  // it.
  bad = LoadScriptCode(c.code);
  // The size is the first index that does not exist, so this catches a check that is off by one.
  bad.globalValues[0].global = static_cast<uint32_t>(bad.globalInit.size());
  EXPECT_THROW(ValidateScriptCode(bad), orvo::Exception);
  bad = LoadScriptCode(c.code);
  bad.globalValues[2].constant = static_cast<uint32_t>(bad.constants.size());
  EXPECT_THROW(ValidateScriptCode(bad), orvo::Exception);
}

TEST(RuntimeHost, Version2CodeLoadsAndElementPathsAreChecked) {
  TNativeDeclarations none;
  TCompileResult c = CompileScript(R"(
var N: Integer = 5; S: String = 'x';
const Grid: array[0..1, 0..1] of String = (('a', 'b'), ('c', 'd'));
function Get: String;
begin
  Result := IntToStr(N) + S;
end;
function Cell: String;
begin
  Result := Grid[1, 0] + Grid[0, 1];
end;
begin end.)", "g.pas", none);
  ASSERT_TRUE(c.Ok()) << c.errors[0];
  TScriptCode code = LoadScriptCode(c.code);
  {
    TScriptRuntime rt;
    rt.Load(c.code);
    // Rows come first: Grid[1, 0] is 'c' and Grid[0, 1] is 'b'.
    EXPECT_EQ("cb", CallStr(rt, "Cell"));
  }
  // version 2: initial values without element paths (12 bytes an entry now, 8 then)
  TScriptCode scalars = code;
  // Drops the entries that fill single elements of Grid, since version 2 has no way to store a
  // path. The two for N and S are left.
  scalars.globalValues.erase(std::remove_if(scalars.globalValues.begin(), scalars.globalValues.end(),
                                            [](const TGlobalValue& g) { return !g.path.empty(); }),
                             scalars.globalValues.end());
  ASSERT_EQ(2u, scalars.globalValues.size());
  std::string v3 = SaveScriptCode(scalars);
  // Cuts off the two entries, 2 * 12 = 24 bytes at the end, and leaves the count of 2 before them,
  // which is still right for the shorter entries added next.
  std::string v2 = v3.substr(0, v3.size() - 2 * 12);
  // Writes each entry as two 32-bit numbers, global and constant, lowest byte first: 8 bytes, with
  // nothing for a path.
  for (const TGlobalValue& g : scalars.globalValues)
    for (uint32_t w : {g.global, g.constant})
      for (int b = 0; b < 4; ++b) v2 += static_cast<char>(w >> (8 * b));
  v2[8] = 2;
  TScriptRuntime rt2;
  rt2.Load(v2);
  EXPECT_EQ("5x", CallStr(rt2, "Get"));
  // an unknown later version is refused
  v3[8] = static_cast<char>(kCodeVersion + 1);
  EXPECT_THROW(LoadScriptCode(v3), orvo::Exception);
  // element paths must follow the shapes
  auto withPath = [&](std::vector<uint32_t> path) {
    // Works on a copy and gives the same path to each entry that has one, so `code` stays valid
    // for the next case. Entries for plain globals keep their empty path.
    TScriptCode bad = code;
    for (TGlobalValue& g : bad.globalValues)
      if (!g.path.empty()) g.path = path;
    return bad;
  };
  // The last cell of the 2 by 2 array, and so the highest valid index in both places.
  EXPECT_NO_THROW(ValidateScriptCode(withPath({1, 1})));
  EXPECT_THROW(ValidateScriptCode(withPath({2, 0})), orvo::Exception);     // past the array
  EXPECT_THROW(ValidateScriptCode(withPath({0})), orvo::Exception);        // a string into a row
  EXPECT_THROW(ValidateScriptCode(withPath({0, 0, 0})), orvo::Exception);  // below a string
  // One step longer than the limit allows.
  EXPECT_THROW(ValidateScriptCode(withPath(std::vector<uint32_t>(kMaxGlobalValuePath + 1, 0))), orvo::Exception);
}

// The operand of ExcNew is an index into the constants, where a class list has to stand. Both
// conditions are broken in turn: the index, and the kind of constant it points to.
TEST(RuntimeHost, ExceptionInstructionsAreValidated) {
  TNativeDeclarations none;
  TCompileResult c = CompileScript(R"(
type EMine = class(Exception);
function Run: String;
var E: Exception;
begin
  E := EMine.Create('m');
  try
    raise E;
  except
    on X: EMine do Result := X.ClassName;
  end;
end;
begin end.)", "e.pas", none);
  ASSERT_TRUE(c.Ok()) << c.errors[0];
  TScriptCode code = LoadScriptCode(c.code);
  bool sawNew = false;
  for (TProcCode& p : code.procs)
    for (uint32_t& w : p.code)
      if (WordOp(w) == TOp::ExcNew) {
        sawNew = true;
        // The damage goes into a copy, as the loops are walking over `code` itself.
        TScriptCode bad = code;
        for (TProcCode& bp : bad.procs)
          for (uint32_t& bw : bp.code)
            if (WordOp(bw) == TOp::ExcNew) bw = MakeWord(TOp::ExcNew, static_cast<uint32_t>(bad.constants.size()));
        EXPECT_THROW(ValidateScriptCode(bad), orvo::Exception);
        // a constant that is no class list (a number)
        TConstant k;
        k.kind = TConstant::kInt;
        // The operand was set to the old number of constants, so after this the index is valid and
        // points at the new number. Only the check of the constant's kind can refuse it now.
        bad.constants.push_back(k);
        EXPECT_THROW(ValidateScriptCode(bad), orvo::Exception);
      }
  // Without this the test would pass without checking anything if the compiler stopped using the
  // instruction.
  EXPECT_TRUE(sawNew);
  TScriptRuntime rt;
  rt.Load(c.code);
  // The variable is declared as Exception but holds an EMine; the handler catches it by its real
  // class, and ClassName gives that class.
  EXPECT_EQ("EMine", CallStr(rt, "Run"));
}

TEST(RuntimeHost, VarStringsAreMadeUniqueBeforeTheEngineWritesThroughThem) {
  // as CastStringToInteger does for CallDLLProc: the engine writes into the characters of a var string
  TScriptRuntime rt;
  rt.RegisterFunction("procedure Poke(var S: String);", [](TNativeCall& c) {
    // After `B := A` the two variables may share their characters, and a string set from a
    // constant may share the constant's. UniqueVarStr gives characters that belong to this
    // variable alone, so writing through the pointer changes neither B nor Fixed. The pointer is
    // checked before it is used.
    if (std::string* s = c.UniqueVarStr(0)) (*s)[0] = '!';
    return true;
  });
  Load(rt, R"(
const Fixed = 'const';
function Run: String;
var A, B, C: String;
begin
  A := 'abc';
  B := A;
  Poke(A);
  C := Fixed;
  Poke(C);
  Result := A + ' ' + B + ' ' + C + ' ' + Fixed;
end;
begin end.)");
  EXPECT_EQ("!bc abc !onst const", CallStr(rt, "Run"));
  // The second run starts from the constant again; had the first one written into it, Fixed and C
  // would differ now.
  EXPECT_EQ("!bc abc !onst const", CallStr(rt, "Run"));  // the constant stayed as it was
}

TEST(RuntimeHost, StandardClassesReadAndWriteFiles) {
  // a 2x3 bitmap with a BITMAPINFOHEADER, written beside the test (in the build tree)
  std::string bmp = "BM";
  // Appends a number as four bytes, lowest first, the byte order of bitmap files.
  auto u32 = [&](uint32_t v) {
    for (int b = 0; b < 4; ++b) bmp += static_cast<char>(v >> (8 * b));
  };
  // The file size: 14 bytes of file header, 40 of info header and 24 of pixels. A row of 2 pixels
  // takes 6 bytes, filled up to 8, and there are 3 rows.
  u32(54 + 24);
  u32(0);
  // The pixels begin right after the two headers, 14 + 40 = 54.
  u32(54);
  u32(40);
  u32(2);
  // A negative height means that the rows are stored from the top down. The script has to see it
  // as 3.
  u32(static_cast<uint32_t>(-3));  // top-down
  // One plane and 24 bits per pixel, as two 16-bit numbers.
  bmp += std::string("\x01\x00\x18\x00", 4);
  // The 24 bytes left of the info header (40 less the 16 written so far), then 24 bytes of pixels.
  bmp += std::string(24 + 24, '\0');
  const std::string work = ORVO_PASCAL_WORK "/";
  {
    std::ofstream out(work + "host-test.bmp", std::ios::binary);
    out << bmp;
  }
  {
    std::ofstream out(work + "host-test-bad.bmp", std::ios::binary);
    // Begins like a bitmap and ends before the headers do, so the check has to look further than
    // the first two letters.
    out << "BMxx";
  }
  TScriptRuntime rt;
  // Lets the script build its paths in the build tree, without putting the folder into the source
  // text.
  rt.RegisterFunction("function Work: String;", [&](TNativeCall& c) {
    c.SetResultStr(work);
    return true;
  });
  Load(rt, R"(
function Run: String;
var L: TStringList; B, C: TBitmap;
begin
  L := TStringList.Create;
  try
    L.Add('first');
    L.Add('second line');
    L.SaveToFile(Work + 'host-test.txt');
    L.Clear;
    L.LoadFromFile(Work + 'host-test.txt');
    Result := IntToStr(L.Count) + ' ' + L[1];
  finally
    L.Free;
  end;
  B := TBitmap.Create;
  Result := Result + ' ' + BoolToStr(B.Empty);
  B.LoadFromFile(Work + 'host-test.bmp');
  C := TBitmap.Create;
  C.Assign(B);
  Result := Result + ' ' + IntToStr(C.Width) + 'x' + IntToStr(C.Height) + ' ' + BoolToStr(C.Empty);
  try
    B.LoadFromFile(Work + 'host-test-bad.bmp');
  except
    Result := Result + ' ' + GetExceptionMessage;
  end;
  try
    L.LoadFromFile('no-such-file.txt');
  except
    Result := Result + ' / ' + GetExceptionMessage;
  end;
end;
function Streams: String;
var F, G: TFileStream; Buf: AnsiString; N: Integer;
begin
  F := TFileStream.Create(Work + 'host-test.bin', fmCreate);
  F.WriteBuffer('header', 6);
  N := F.Write('payload', 3);
  F.Free;
  F := TFileStream.Create(Work + 'host-test.bin', fmOpenRead or fmShareDenyWrite);
  SetLength(Buf, 4);
  F.Seek(2, soFromBeginning);
  N := F.Read(Buf, 4);
  Result := IntToStr(F.Size) + ' ' + Buf + ' ' + IntToStr(N) + ' ' + IntToStr(F.Position);
  G := TFileStream.Create(Work + 'host-test-copy.bin', fmCreate);
  Result := Result + ' ' + IntToStr(G.CopyFrom(F, 0)) + ' ' + IntToStr(G.Size);
  G.Free;
  try
    F.Write('x', 1);
  except
    Result := Result + ' / ' + GetExceptionMessage;
  end;
  F.Position := 8;
  try
    F.ReadBuffer(Buf, 4);
  except
    Result := Result + ' / ' + GetExceptionMessage;
  end;
  F.Free;
  try
    TFileStream.Create(Work + 'no-such.bin', fmOpenRead);
  except
    Result := Result + ' / ' + Copy(GetExceptionMessage, 1, 16);
  end;
end;
function Large: String;
var L: TStringList; Line: String; I: Integer;
begin
  { a line longer than one read of the file }
  Line := '';
  for I := 1 to 40000 do Line := Line + Chr(Ord('a') + I mod 26);
  L := TStringList.Create;
  try
    L.Add(Line);
    L.Add('end');
    L.SaveToFile(Work + 'host-test-large.txt');
    L.Clear;
    L.LoadFromFile(Work + 'host-test-large.txt');
    Result := IntToStr(L.Count) + ' ' + BoolToStr(L[0] = Line) + ' ' + L[1];
    try
      L.SaveToFile(Work + 'no-such-folder/host-test.txt');
    except
      Result := Result + ' / ' + Copy(GetExceptionMessage, 1, 18);
    end;
    try
      L.LoadFromFile(Work + 'no-such-file.txt');
    except
      Result := Result + ' / ' + Copy(GetExceptionMessage, 1, 16);
    end;
  finally
    L.Free;
  end;
end;
begin end.)");
  // A new bitmap is empty, and C gets its size from B through Assign. The last part comes from
  // using L after Free: an error that the script can catch.
  EXPECT_EQ("2 second line True 2x3 False Bitmap image is not valid / Access to a freed object", CallStr(rt, "Run"));
  // The line of 40000 characters has to come back whole. Messages are cut to the length of "Cannot
  // create file" (18) and "Cannot open file" (16), so the rest of the text does not matter.
  EXPECT_EQ("2 True end / Cannot create file / Cannot open file", CallStr(rt, "Large"));
  // The file has 9 bytes: 'header' and the first 3 of 'payload'. From position 2, four bytes are
  // "ader", which leaves the position at 6. CopyFrom with a count of 0 copies all 9, not just the
  // rest. Then writing to a stream opened for reading fails, and so does ReadBuffer for 4 bytes at
  // position 8, where only one is left.
  EXPECT_EQ("9 ader 4 6 9 9 / Stream write error / Stream read error / Cannot open file", CallStr(rt, "Streams"));
}

// The script is small but uses records, arrays, a loop, division, try/finally and initial values,
// so the damage meets many kinds of instruction and table.
TEST(RuntimeHost, DamagedCodeIsRefusedOrHarmless) {
  TNativeDeclarations none;
  TCompileResult c = CompileScript(R"(
type TR = record A: Integer; S: String; end;
var G: String = 'g'; K: Integer = 7;
function F(N: Integer): String;
var R: TR; I: Integer; X: array of Integer;
begin
  SetLength(X, 3);
  for I := 0 to 2 do X[I] := I * N;
  R.S := 'r';
  try
    Result := R.S + G + IntToStr(X[2] div N + K);
  finally
    R.A := 1;
  end;
end;
begin end.)", "d.pas", none);
  ASSERT_TRUE(c.Ok()) << c.errors[0];
  // Tries each proper prefix, starting with no bytes at all. None may load, so the format has to
  // notice a cut even at the boundary between two parts.
  for (size_t n = 0; n < c.code.size(); ++n) {
    TScriptRuntime rt;
    EXPECT_THROW(rt.Load(c.code.substr(0, n)), orvo::Exception) << "prefix " << n;
  }
  size_t loaded = 0;
  for (size_t i = 0; i < c.code.size(); ++i) {
    // Changes the lowest bit, the highest bit and all bits of one byte: 0x05 becomes 0x04, 0x85
    // and 0xFA. None of the masks is 0, so the byte does differ each time.
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      std::string bad = c.code;
      bad[i] = static_cast<char>(bad[i] ^ flip);
      TScriptRuntime rt;
      try {
        rt.Load(bad);
      } catch (const orvo::Exception&) {
        // Refusing is a good result, but only with the project's own exception type. Any other
        // exception leaves the loop and fails the test.
        continue;
      }
      ++loaded;
      // A changed jump may make a loop that never ends; the limit turns it into an error.
      rt.SetStepLimit(10000);
      for (size_t p = 0; p < rt.Code().procs.size(); ++p) {
        try {
          // Calls each routine by its number, with as many unset arguments as it declares, so
          // arguments of the wrong type are part of the trial. A result or an orvo exception are
          // both accepted here; what must not happen is a crash or another kind of exception.
          rt.CallWith(static_cast<int>(p), std::vector<TVar>(rt.Code().procs[p].params.size()));
        } catch (const orvo::Exception&) {
        }
      }
    }
  }
  // Some changed copies have to load, or the running half of the test would never have been
  // reached.
  EXPECT_GT(loaded, 0u);
}

}  // namespace
