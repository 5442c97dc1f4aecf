/*
 * Forwards each WinInet call to the function of the same name in wininet.dll, looked up at run
 * time. Every wrapper follows one pattern: a static pointer filled through Fn and WinInet on the
 * first call, then either the real call with unchanged arguments or a failure value from
 * MissingSystemFunction. Callers such as tVxReporter can therefore treat a missing function like a
 * failed call and need no separate check.
 */
#include "vendor/WinInetFunctions.h"

#include "win/SystemLibrary.h"

namespace orvo::inet {

namespace {

// One library object serves all wrappers; being local, it is built by the first lookup and not at
// program start.
TSystemLibrary& WinInet() {
  static TSystemLibrary library("wininet.dll");
  return library;
}

// The library's function of the same name and type as the declaration `F`.
template <class F>
F Fn(const char* name) {
  // The callers spell F with a leading "::" to get the WinInet declaration and its calling
  // convention, not the wrapper of the same name in this namespace. The compiler cannot compare
  // the name string with F, so the two must be kept in step by hand.
  return WinInet().Function<F>(name);
}

}  // namespace

BOOL InternetCloseHandle(HINTERNET h) {
  // The lookup runs once, even if two threads arrive together, because the language guards the
  // initialization of local statics. A null result is kept too, so a function missing at the first
  // call stays missing.
  static const auto fn = Fn<decltype(&::InternetCloseHandle)>("InternetCloseHandle");
  return fn ? fn(h) : MissingSystemFunction<BOOL>(FALSE);
}

HINTERNET InternetOpenA(LPCSTR agent, DWORD access, LPCSTR proxy, LPCSTR bypass, DWORD flags) {
  static const auto fn = Fn<decltype(&::InternetOpenA)>("InternetOpenA");
  return fn ? fn(agent, access, proxy, bypass, flags) : MissingSystemFunction<HINTERNET>(nullptr);
}

HINTERNET InternetOpenW(LPCWSTR agent, DWORD access, LPCWSTR proxy, LPCWSTR bypass, DWORD flags) {
  static const auto fn = Fn<decltype(&::InternetOpenW)>("InternetOpenW");
  // Without the function the session is null, which tVxReporter::Execute records as
  // roSessionFailed.
  return fn ? fn(agent, access, proxy, bypass, flags) : MissingSystemFunction<HINTERNET>(nullptr);
}

HINTERNET InternetOpenUrlA(HINTERNET session, LPCSTR url, LPCSTR headers, DWORD headersLength, DWORD flags,
                           DWORD_PTR context) {
  static const auto fn = Fn<decltype(&::InternetOpenUrlA)>("InternetOpenUrlA");
  return fn ? fn(session, url, headers, headersLength, flags, context) : MissingSystemFunction<HINTERNET>(nullptr);
}

BOOL InternetSetOptionA(HINTERNET h, DWORD option, LPVOID buffer, DWORD length) {
  static const auto fn = Fn<decltype(&::InternetSetOptionA)>("InternetSetOptionA");
  return fn ? fn(h, option, buffer, length) : MissingSystemFunction<BOOL>(FALSE);
}

BOOL InternetSetOptionW(HINTERNET h, DWORD option, LPVOID buffer, DWORD length) {
  static const auto fn = Fn<decltype(&::InternetSetOptionW)>("InternetSetOptionW");
  return fn ? fn(h, option, buffer, length) : MissingSystemFunction<BOOL>(FALSE);
}

BOOL InternetCrackUrlW(LPCWSTR url, DWORD length, DWORD flags, LPURL_COMPONENTSW parts) {
  static const auto fn = Fn<decltype(&::InternetCrackUrlW)>("InternetCrackUrlW");
  // With null pointers and nonzero lengths in parts, as OpenRequest passes them, the results point
  // into url, so that string must outlive their use.
  return fn ? fn(url, length, flags, parts) : MissingSystemFunction<BOOL>(FALSE);
}

HINTERNET InternetConnectW(HINTERNET session, LPCWSTR server, INTERNET_PORT port, LPCWSTR user, LPCWSTR password,
                           DWORD service, DWORD flags, DWORD_PTR context) {
  static const auto fn = Fn<decltype(&::InternetConnectW)>("InternetConnectW");
  return fn ? fn(session, server, port, user, password, service, flags, context)
            : MissingSystemFunction<HINTERNET>(nullptr);
}

BOOL InternetReadFile(HINTERNET h, LPVOID buffer, DWORD toRead, LPDWORD read) {
  static const auto fn = Fn<decltype(&::InternetReadFile)>("InternetReadFile");
  // Success with a count of 0 means the end of the data, so both results need checking. The
  // failure path leaves the count unwritten; a caller that reads it after a failure must set it to
  // 0 beforehand, as Execute does.
  return fn ? fn(h, buffer, toRead, read) : MissingSystemFunction<BOOL>(FALSE);
}

HINTERNET HttpOpenRequestW(HINTERNET connection, LPCWSTR verb, LPCWSTR object, LPCWSTR version, LPCWSTR referrer,
                           LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR context) {
  static const auto fn = Fn<decltype(&::HttpOpenRequestW)>("HttpOpenRequestW");
  return fn ? fn(connection, verb, object, version, referrer, acceptTypes, flags, context)
            : MissingSystemFunction<HINTERNET>(nullptr);
}

BOOL HttpSendRequestW(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength) {
  static const auto fn = Fn<decltype(&::HttpSendRequestW)>("HttpSendRequestW");
  return fn ? fn(request, headers, headersLength, optional, optionalLength) : MissingSystemFunction<BOOL>(FALSE);
}

BOOL HttpQueryInfoA(HINTERNET request, DWORD level, LPVOID buffer, LPDWORD length, LPDWORD index) {
  static const auto fn = Fn<decltype(&::HttpQueryInfoA)>("HttpQueryInfoA");
  return fn ? fn(request, level, buffer, length, index) : MissingSystemFunction<BOOL>(FALSE);
}

BOOL HttpQueryInfoW(HINTERNET request, DWORD level, LPVOID buffer, LPDWORD length, LPDWORD index) {
  static const auto fn = Fn<decltype(&::HttpQueryInfoW)>("HttpQueryInfoW");
  return fn ? fn(request, level, buffer, length, index) : MissingSystemFunction<BOOL>(FALSE);
}

}  // namespace orvo::inet
