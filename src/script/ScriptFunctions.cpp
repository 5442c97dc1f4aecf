/*
 * Builds the table of native functions a compiled script may call and binds it to a script runner.
 * It first prepares a context with the user's locale names and the clock for the portable
 * functions, then lets each family add its entries, and finally passes the table to the runtime.
 * The log and the mode query hold the host weakly: once it is gone, logging does nothing and the
 * mode is a default one.
 */
#include "script/ScriptFunctions.h"

#include "script/ScriptClassBinding.h"
#include "scriptapi/PortableScriptFunctions.h"

namespace orvo {

scriptapi::TScriptImplementations EngineScriptImplementations(std::shared_ptr<TScriptHost> host) {
  scriptapi::TScriptImplementations impls;
  auto ctx = std::make_shared<scriptapi::TPortableScriptContext>();
  ctx->leadBytes = host->LeadBytes();
  ctx->hasWindowsVersion = true;
  ctx->windowsVersion = host->WindowsVersion();
  std::weak_ptr<TScriptHost> weak = host;
  ctx->log = [weak](const std::string& s) {
    if (auto h = weak.lock()) h->Log(s);
  };
  // The user's date and time names and separators.
  auto& n = ctx->dateTimeNames;
  char buf[128];
  auto info = [&](LCTYPE type, std::string& out) {
    // The returned length counts the closing zero, so 1 is an empty text and 0 a failure; in both
    // cases out keeps what it held.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf, sizeof buf) > 1) out = buf;
  };
  std::string sep;
  info(LOCALE_SDATE, sep);
  if (!sep.empty()) n.dateSeparator = sep[0];
  sep.clear();
  info(LOCALE_STIME, sep);
  if (!sep.empty()) n.timeSeparator = sep[0];
  for (int i = 0; i < 12; ++i) {
    info(LOCALE_SABBREVMONTHNAME1 + i, n.shortMonthNames[static_cast<size_t>(i)]);
    info(LOCALE_SMONTHNAME1 + i, n.longMonthNames[static_cast<size_t>(i)]);
  }
  for (int i = 0; i < 7; ++i) {  // the locale starts its day names with Monday
    // Index 0 is Sunday: i = 0, Monday, goes to 1 and i = 6, Sunday, wraps to 0, which matches the
    // wDayOfWeek used below.
    info(LOCALE_SABBREVDAYNAME1 + i, n.shortDayNames[static_cast<size_t>((i + 1) % 7)]);
    info(LOCALE_SDAYNAME1 + i, n.longDayNames[static_cast<size_t>((i + 1) % 7)]);
  }
  info(LOCALE_S1159, n.timeAMString);
  info(LOCALE_S2359, n.timePMString);
  ctx->now = [] {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return scriptapi::TLocalTime{st.wYear, st.wMonth, st.wDay, st.wDayOfWeek, st.wHour, st.wMinute, st.wSecond,
                                 st.wMilliseconds};
  };
  scriptapi::AddPortableScriptFunctions(impls, ctx);
  AddFileScriptFunctions(impls, host);
  AddRegistryScriptFunctions(impls, host);
  AddSystemScriptFunctions(impls, host);
  AddSessionScriptFunctions(impls, host);
  if (ScriptClassBinding().addFunctions) ScriptClassBinding().addFunctions(impls, host);
  return impls;
}

void RegisterScriptFunctions(TScriptRunner& runner, std::shared_ptr<TScriptHost> host) {
  scriptapi::TScriptImplementations impls = EngineScriptImplementations(host);
  scriptapi::TScriptBindOptions options;
  std::weak_ptr<TScriptHost> weak = host;
  options.modeState = [weak]() {
    auto h = weak.lock();
    return h ? h->ModeState() : scriptapi::TScriptModeState{};
  };
  options.classHandler = ScriptClassBinding().classHandler;
  scriptapi::BindScriptFunctions(runner.Runtime(), impls, options);
  AttachScriptRuntime(&runner.Runtime());
}

}  // namespace orvo
