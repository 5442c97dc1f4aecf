// The newest-version request against the local server of run_with_server.py:
// the exact request, what it never carries, and that no server, however slow
// or dead, delays the caller.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "vendor/VendorServer.h"
#include "vendor/VxReporter.h"
#include "vendor/VxUrls.h"

using namespace orvo;

namespace {

std::wstring Env(const wchar_t* name) {
  wchar_t buf[512];
  const DWORD n = GetEnvironmentVariableW(name, buf, 512);
  return n > 0 && n < 512 ? std::wstring(buf, n) : std::wstring();
}

struct TRequest {
  std::string Path;
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Header(const std::string& name) const {
    for (auto& [k, v] : Headers)
      if (_stricmp(k.c_str(), name.c_str()) == 0) return v;
    return {};
  }
  bool Has(const std::string& name) const {
    for (auto& [k, v] : Headers)
      if (_stricmp(k.c_str(), name.c_str()) == 0) return true;
    return false;
  }
};

struct TRecords {
  std::vector<TRequest> Requests;
  std::vector<std::string> Events;  // "answered <path>", "trickle-done <path>", "silent-got <path>"
  bool HasEvent(const std::string& e) const {
    for (auto& x : Events)
      if (x == e) return true;
    return false;
  }
  const TRequest* Find(const std::string& path) const {
    for (auto& r : Requests)
      if (r.Path == path) return &r;
    return nullptr;
  }
  int Count(const std::string& path) const {
    int n = 0;
    for (auto& r : Requests) n += r.Path == path;
    return n;
  }
};

TRecords ReadRecords() {
  TRecords out;
  std::ifstream f(WideToUtf8(Env(L"ORVO_HTTP_RECORDS")));
  std::string line;
  TRequest cur;
  bool in = false;
  while (std::getline(f, line)) {
    if (line.rfind("request ", 0) == 0) {
      cur = TRequest{line.substr(8), {}};
      in = true;
    } else if (in && line.rfind("header ", 0) == 0) {
      const size_t colon = line.find(": ", 7);
      cur.Headers.emplace_back(line.substr(7, colon - 7), colon == std::string::npos ? "" : line.substr(colon + 2));
    } else if (in && line == "end") {
      out.Requests.push_back(cur);
      in = false;
    } else if (!in && !line.empty()) {
      out.Events.push_back(line);
    }
  }
  return out;
}

// Polls the records (up to 15 s) until `ready` holds; the last records either way.
template <class F>
TRecords WaitForRecords(F ready) {
  TRecords r;
  for (int i = 0; i < 300; ++i) {
    r = ReadRecords();
    if (ready(r)) break;
    Sleep(50);
  }
  return r;
}

std::string Utf8Path(const std::wstring& url) {
  const std::string u = WideToUtf8(url);
  const size_t p = u.find('/', u.find("//") + 2);
  return u.substr(p);
}

const std::wstring kAgent = L"Vexil Messenger 3.2.1";

}  // namespace

// The request's path and headers, exactly.
TEST(VendorHttp, RequestCarriesOnlyPathAndAgent) {
  vxUrls::SetVersionAndLanguage(L"3.2.1 beta/\u00fc", L"de?x=1#f");
  const std::wstring url = vxUrls::NewestVersionUrl();
  EXPECT_EQ(Utf8Path(url), "/ui/0/3.2.1%20beta%2F%C3%BC/de%3Fx%3D1%23f/getnewestversion");
  tVxReporter r(url, kAgent, false);
  ASSERT_TRUE(r.Start());
  ASSERT_TRUE(r.WaitFor(15000));
  EXPECT_EQ(r.Outcome(), tVxReporter::roAnswerRead);
  EXPECT_EQ(r.BytesRead(), 5u);
  const TRecords rec = ReadRecords();
  const TRequest* q = rec.Find(Utf8Path(url));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->Header("User-Agent"), WideToUtf8(kAgent));
  EXPECT_EQ(q->Header("Host"), WideToUtf8(VendorUiServer()).substr(7));
  EXPECT_EQ(q->Header("Pragma"), "no-cache");
  // Nothing else of the user's: the headers are the request's own plumbing.
  for (auto& [name, value] : q->Headers) {
    static const char* allowed[] = {"Host", "User-Agent", "Pragma", "Cache-Control", "Connection", "Accept"};
    bool ok = false;
    for (const char* a : allowed) ok = ok || _stricmp(name.c_str(), a) == 0;
    EXPECT_TRUE(ok) << "unexpected header " << name << ": " << value;
  }
}

// Empty version and language: empty path steps, the request is still made.
TEST(VendorHttp, EmptyVersionAndLanguageStillRequest) {
  vxUrls::SetVersionAndLanguage(L"", L"");
  const std::wstring url = vxUrls::NewestVersionUrl();
  EXPECT_EQ(Utf8Path(url), "/ui/0///getnewestversion");
  tVxReporter r(url, kAgent, false);
  ASSERT_TRUE(r.Start());
  ASSERT_TRUE(r.WaitFor(15000));
  EXPECT_EQ(r.Outcome(), tVxReporter::roAnswerRead);
  EXPECT_NE(ReadRecords().Find("/ui/0///getnewestversion"), nullptr);
}

// A cookie the server sets is neither kept nor sent back.
TEST(VendorHttp, NoCookiesKeptOrSent) {
  vxUrls::SetVersionAndLanguage(L"cookie", L"en");
  {
    tVxReporter r(vxUrls::NewestVersionUrl(), kAgent, false);
    ASSERT_TRUE(r.Start());
    ASSERT_TRUE(r.WaitFor(15000));
  }
  vxUrls::SetVersionAndLanguage(L"after-cookie", L"en");
  tVxReporter r(vxUrls::NewestVersionUrl(), kAgent, false);
  ASSERT_TRUE(r.Start());
  ASSERT_TRUE(r.WaitFor(15000));
  const TRecords rec = ReadRecords();
  const TRequest* q = rec.Find("/ui/0/after-cookie/en/getnewestversion");
  ASSERT_NE(q, nullptr);
  EXPECT_FALSE(q->Has("Cookie")) << q->Header("Cookie");
}

// A server asking for credentials gets none: one request, no Authorization.
TEST(VendorHttp, NoCredentialsOffered) {
  vxUrls::SetVersionAndLanguage(L"auth", L"en");
  tVxReporter r(vxUrls::NewestVersionUrl(), kAgent, false);
  ASSERT_TRUE(r.Start());
  ASSERT_TRUE(r.WaitFor(15000));
  EXPECT_EQ(r.Outcome(), tVxReporter::roAnswerRead);
  const TRecords rec = ReadRecords();
  EXPECT_EQ(rec.Count("/ui/0/auth/en/getnewestversion"), 1);
  const TRequest* q = rec.Find("/ui/0/auth/en/getnewestversion");
  ASSERT_NE(q, nullptr);
  EXPECT_FALSE(q->Has("Authorization"));
}

// Answers of every kind end the request normally; at most 8192 bytes are read.
TEST(VendorHttp, AnswersOfEveryKind) {
  struct Case {
    const wchar_t* version;
    size_t bytes;
  } cases[] = {{L"404", 8}, {L"big", 8192}, {L"nolength", 300}};
  for (const Case& c : cases) {
    vxUrls::SetVersionAndLanguage(c.version, L"en");
    tVxReporter r(vxUrls::NewestVersionUrl(), kAgent, false);
    ASSERT_TRUE(r.Start());
    ASSERT_TRUE(r.WaitFor(15000)) << WideToUtf8(c.version);
    EXPECT_EQ(r.Outcome(), tVxReporter::roAnswerRead) << WideToUtf8(c.version);
    EXPECT_EQ(r.BytesRead(), c.bytes) << WideToUtf8(c.version);
  }
}

// The caller returns while the server still holds the request.
TEST(VendorHttp, HeldRequestNeverDelaysTheCaller) {
  vxUrls::SetVersionAndLanguage(L"hold", L"en");
  const std::string path = "/ui/0/hold/en/getnewestversion";
  ASSERT_TRUE(vxUrls::Report(kAgent));
  TRecords rec = WaitForRecords([&](const TRecords& r) { return r.Find(path) != nullptr; });
  ASSERT_NE(rec.Find(path), nullptr) << "the request did not arrive";
  EXPECT_FALSE(rec.HasEvent("answered " + path)) << "the caller waited for the answer";
  std::ofstream(WideToUtf8(Env(L"ORVO_HTTP_RELEASE"))) << "go";
  rec = WaitForRecords([&](const TRecords& r) { return r.HasEvent("answered " + path); });
  EXPECT_TRUE(rec.HasEvent("answered " + path));
}

// A trickling answer and a server that never answers: the caller returns first.
TEST(VendorHttp, SlowAndSilentServersNeverDelayTheCaller) {
  vxUrls::SetVersionAndLanguage(L"trickle", L"en");
  const std::string path = "/ui/0/trickle/en/getnewestversion";
  ASSERT_TRUE(vxUrls::Report(kAgent));
  TRecords rec = WaitForRecords([&](const TRecords& r) { return r.Find(path) != nullptr; });
  ASSERT_NE(rec.Find(path), nullptr);
  EXPECT_FALSE(rec.HasEvent("trickle-done " + path)) << "the caller waited for the whole answer";

  const std::wstring silent = L"http://127.0.0.1:" + Env(L"ORVO_SILENT_PORT") + L"/ui/0/silent/en/getnewestversion";
  ASSERT_TRUE(tVxReporter::StartSelfFreeing(silent, kAgent, false));
  rec = WaitForRecords([&](const TRecords& r) { return r.HasEvent("silent-got /ui/0/silent/en/getnewestversion"); });
  EXPECT_TRUE(rec.HasEvent("silent-got /ui/0/silent/en/getnewestversion"));
  // The program ends with that request still open: the thread goes with it.
}

// Nothing listening: the request fails at once, quietly; the browser fallback
// (off for the newest-version report) opens the address with "&browser=true".
TEST(VendorHttp, ClosedPortFailsQuietlyWithOptionalFallback) {
  const std::wstring url = L"http://127.0.0.1:" + Env(L"ORVO_CLOSED_PORT") + L"/ui/0/x/en/getnewestversion";
  std::vector<std::wstring> opened;
  {
    tVxReporter r(url, kAgent, false, [&](const std::wstring& u) { opened.push_back(u); });
    ASSERT_TRUE(r.Start());
    ASSERT_TRUE(r.WaitFor(15000));
    EXPECT_EQ(r.Outcome(), tVxReporter::roOpenFailed);
  }
  EXPECT_TRUE(opened.empty());
  {
    tVxReporter r(url, kAgent, true, [&](const std::wstring& u) { opened.push_back(u); });
    ASSERT_TRUE(r.Start());
    ASSERT_TRUE(r.WaitFor(15000));
    EXPECT_EQ(r.Outcome(), tVxReporter::roOpenFailed);
  }
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], url + L"&browser=true");
}

// Each accepted Next sends one request: two reports, two requests.
TEST(VendorHttp, OneRequestPerReport) {
  vxUrls::SetVersionAndLanguage(L"twice", L"en");
  ASSERT_TRUE(vxUrls::Report(kAgent));
  ASSERT_TRUE(vxUrls::Report(kAgent));
  const std::string path = "/ui/0/twice/en/getnewestversion";
  const TRecords rec = WaitForRecords([&](const TRecords& r) { return r.Count(path) >= 2; });
  EXPECT_EQ(rec.Count(path), 2);
  Sleep(300);
  EXPECT_EQ(ReadRecords().Count(path), 2);
}

// A redirection is read as the answer and never followed, to this server or
// another one: the target is never asked.
TEST(VendorHttp, RedirectionsAreNotFollowed) {
  struct Case {
    const wchar_t* version;
    std::string neverAsked;  // a request path, or "silent-got <path>"
  } cases[] = {{L"redirect-here", "/ui/0/redirected/en/getnewestversion"},
               {L"redirect-away", "silent-got /ui/0/away/en/getnewestversion"}};
  for (const Case& c : cases) {
    vxUrls::SetVersionAndLanguage(c.version, L"en");
    tVxReporter r(vxUrls::NewestVersionUrl(), kAgent, false);
    ASSERT_TRUE(r.Start());
    ASSERT_TRUE(r.WaitFor(15000)) << WideToUtf8(c.version);
    EXPECT_EQ(r.Outcome(), tVxReporter::roAnswerRead) << WideToUtf8(c.version);
    EXPECT_EQ(r.StatusCode(), 302u) << WideToUtf8(c.version);
    EXPECT_EQ(r.BytesRead(), 5u) << WideToUtf8(c.version);
    Sleep(300);
    const TRecords rec = ReadRecords();
    EXPECT_EQ(rec.Count("/ui/0/" + WideToUtf8(c.version) + "/en/getnewestversion"), 1);
    EXPECT_EQ(rec.Find(c.neverAsked), nullptr) << WideToUtf8(c.version);
    EXPECT_FALSE(rec.HasEvent(c.neverAsked)) << WideToUtf8(c.version);
  }
}

// A server that stops sending, before its answer or inside it, ends the
// request after the receive time-out; one that never answered counts as a
// request that could not be made (the browser fallback opens it).
TEST(VendorHttp, AServerThatStopsSendingEndsAfterTheReceiveTimeOut) {
  struct Case {
    std::wstring url;
    size_t bytes;
    size_t fallbacks;
  } cases[] = {{L"http://127.0.0.1:" + Env(L"ORVO_SILENT_PORT") + L"/ui/0/quiet/en/getnewestversion", 0, 1},
               {VendorUiServer() + L"/ui/0/stall/en/getnewestversion", 5, 0}};
  for (const Case& c : cases) {
    std::vector<std::wstring> opened;
    tVxReporter r(c.url, kAgent, true, [&](const std::wstring& u) { opened.push_back(u); });
    r.SetReceiveTimeout(1000);
    ASSERT_TRUE(r.Start());
    // The server holds out for 15 s: ending before that is the time-out's doing.
    ASSERT_TRUE(r.WaitFor(12000)) << WideToUtf8(c.url) << ": still waiting";
    EXPECT_EQ(r.Outcome(), tVxReporter::roTimedOut) << WideToUtf8(c.url);
    EXPECT_EQ(r.BytesRead(), c.bytes) << WideToUtf8(c.url);
    EXPECT_EQ(opened.size(), c.fallbacks) << WideToUtf8(c.url);
  }
}
