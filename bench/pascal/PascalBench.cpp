// Prints (a) calls per second of a trivial Boolean event through the
// call-by-name path and (b) the time of a CPU-bound script against the same
// program in Lua 5.4 measured in the same run, with the ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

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

  // Best of three runs each, so a busy machine disturbs the ratio less.
  int work = rt.FindProc("Work");
  double script = 1e9, lua = 1e9;
  long long result = 0;
  for (int run = 0; run < 3; ++run) {
    t0 = Clock::now();
    TVar r = rt.Call(work, {});
    t1 = Clock::now();
    script = std::min(script, Seconds(t0, t1));
    result = static_cast<long long>(r.Get().i);
  }
  std::printf("script: %.3f s (result %lld)\n", script, result);

  std::string cmd = std::string("lua5.4 ") + ORVO_BENCH_DIR + "/work.lua";
  for (int run = 0; run < 3; ++run) {
    t0 = Clock::now();
    int rc = std::system(cmd.c_str());
    t1 = Clock::now();
    if (rc != 0) {
      std::printf("lua5.4 not available; no ratio\n");
      return 0;
    }
    lua = std::min(lua, Seconds(t0, t1));
  }
  std::printf("lua 5.4: %.3f s\nratio script/lua: %.2f (target at most 2.00)\n", lua, script / lua);
  return 0;
}
