// Prints (a) calls per second of a trivial Boolean event through the
// call-by-name path and (b) the time of a CPU-bound script (about a second)
// against the same program in Lua 5.4 measured in the same run, the median of
// five runs each, with the ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "pascal/Compiler.h"
#include "pascal/Runtime.h"

using namespace orvo::pascal;
using Clock = std::chrono::steady_clock;

static double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

int main() {
  std::ifstream in(std::string(ORVO_BENCH_DIR) + "/work.pas");
  std::stringstream ss;
  ss << in.rdbuf();
  TScriptRuntime rt;
  TCompileResult c = CompileScript(ss.str(), "work.pas", rt.Declarations());
  if (!c.Ok()) {
    std::fprintf(stderr, "%s\n", c.errors[0].c_str());
    return 1;
  }
  rt.Load(c.code);

  int event = rt.FindProc("OnEvent");
  const int calls = 1000000;
  auto t0 = Clock::now();
  int trues = 0;
  for (int i = 0; i < calls; ++i) {
    TVar r = rt.Call(event, {TCallArg::Int(i)});
    trues += r.Get().i == 1;
  }
  auto t1 = Clock::now();
  std::printf("event calls: %.0f per second (%d calls, %d true)\n", calls / Seconds(t0, t1), calls, trues);

  // The median of five runs each, so one disturbed run on a busy machine does
  // not move the ratio; the workload takes about a second.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  int work = rt.FindProc("Work");
  std::vector<double> scriptRuns, luaRuns;
  long long result = 0;
  for (int run = 0; run < 5; ++run) {
    t0 = Clock::now();
    TVar r = rt.Call(work, {});
    t1 = Clock::now();
    scriptRuns.push_back(Seconds(t0, t1));
    result = static_cast<long long>(r.Get().i);
  }
  const double script = median(scriptRuns);
  std::printf("script: %.3f s median of 5 (result %lld)\n", script, result);

  std::string cmd = std::string("lua5.4 ") + ORVO_BENCH_DIR + "/work.lua";
  long long luaResult = 0;
  for (int run = 0; run < 5; ++run) {
    t0 = Clock::now();
    FILE* p = popen(cmd.c_str(), "r");
    long long value = 0;
    bool ok = p && std::fscanf(p, "%lld", &value) == 1;
    int rc = p ? pclose(p) : -1;
    t1 = Clock::now();
    if (!ok || rc != 0) {
      std::printf("lua5.4 not available; no ratio\n");
      return 0;
    }
    luaResult = value;
    luaRuns.push_back(Seconds(t0, t1));
  }
  const double lua = median(luaRuns);
  if (luaResult != result) std::printf("the Lua program gives %lld: not the same work\n", luaResult);
  std::printf("lua 5.4: %.3f s median of 5 (result %lld)\nratio script/lua: %.2f (target at most 2.00)\n", lua, luaResult, script / lua);
  return 0;
}
