// Calls per second of a trivial Boolean event through TScriptRunner, as the
// wizard calls NextButtonClick.
#include <chrono>
#include <cstdio>

#include "pascal/Compiler.h"
#include "script/ScriptRunner.h"

// Compiles a one-line event function against the runner's own declarations, then times a million
// calls to it by name.
int main() {
  orvo::TScriptRunner runner;
  auto c = orvo::pascal::CompileScript(
      "function NextButtonClick(CurPageID: Integer): Boolean;\nbegin\n  Result := CurPageID <> 0;\nend;\nbegin end.",
      "bench.pas", runner.Runtime().Declarations());
  if (!c.Ok()) return 1;
  runner.LoadScript(c.code, "");
  const int calls = 1000000;
  // The script returns CurPageID <> 0, which is false only for i = 0, so the expected count is
  // 999999. Printing it shows that the calls really ran the script.
  int trues = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i)
    trues += runner.CallBooleanFunction("NextButtonClick", {orvo::TScriptArg::Int(i)}, false, true);
  auto t1 = std::chrono::steady_clock::now();
  double s = std::chrono::duration<double>(t1 - t0).count();
  std::printf("TScriptRunner event calls: %.0f per second (%d calls, %d true)\n", calls / s, calls, trues);
  return 0;
}
