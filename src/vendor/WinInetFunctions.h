// The WinInet functions the toolbar download and the newest-version request
// call, taken from "wininet.dll" when first needed. A missing library or
// function answers like a failed call (last error ERROR_PROC_NOT_FOUND).
#pragma once
#include <windows.h>
#include <wininet.h>

namespace orvo::inet {

BOOL InternetCloseHandle(HINTERNET h);
HINTERNET InternetOpenA(LPCSTR agent, DWORD access, LPCSTR proxy, LPCSTR bypass, DWORD flags);
HINTERNET InternetOpenW(LPCWSTR agent, DWORD access, LPCWSTR proxy, LPCWSTR bypass, DWORD flags);
HINTERNET InternetOpenUrlA(HINTERNET session, LPCSTR url, LPCSTR headers, DWORD headersLength, DWORD flags,
                           DWORD_PTR context);
BOOL InternetSetOptionA(HINTERNET h, DWORD option, LPVOID buffer, DWORD length);
BOOL InternetSetOptionW(HINTERNET h, DWORD option, LPVOID buffer, DWORD length);
BOOL InternetCrackUrlW(LPCWSTR url, DWORD length, DWORD flags, LPURL_COMPONENTSW parts);
HINTERNET InternetConnectW(HINTERNET session, LPCWSTR server, INTERNET_PORT port, LPCWSTR user, LPCWSTR password,
                           DWORD service, DWORD flags, DWORD_PTR context);
BOOL InternetReadFile(HINTERNET h, LPVOID buffer, DWORD toRead, LPDWORD read);
HINTERNET HttpOpenRequestW(HINTERNET connection, LPCWSTR verb, LPCWSTR object, LPCWSTR version, LPCWSTR referrer,
                           LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR context);
BOOL HttpSendRequestW(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength);
BOOL HttpQueryInfoA(HINTERNET request, DWORD level, LPVOID buffer, LPDWORD length, LPDWORD index);
BOOL HttpQueryInfoW(HINTERNET request, DWORD level, LPVOID buffer, LPDWORD length, LPDWORD index);

}  // namespace orvo::inet
