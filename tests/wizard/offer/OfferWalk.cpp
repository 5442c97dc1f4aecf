// The offer page of a real setup run, walked from another process as a user
// would: it follows the license page with its check box set from the stored
// choice, Cancel shown and Back hidden, and Next stores the choice and goes
// on to the options page. ORVO_OFFER_DIR names the folder with the package
// ("offer\setup.exe", a Windows path); ORVO_OFFER_SHOTS, when set, a folder
// for a BMP picture of the page in each language.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "UiDriver.h"

namespace orvo {
namespace {

using namespace uitest;

constexpr char kChoiceKey[] = "Software\\Vexil\\Toolbars\\Installer";

std::wstring Env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return {};
  std::string s(v);
  return std::wstring(s.begin(), s.end());
}

void Capture(HWND wnd, const std::wstring& path) {
  RECT r;
  GetWindowRect(wnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  SelectObject(mem, old);
  const DWORD stride = ((w * 3 + 3) & ~3), size = stride * h;
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
  fh.bfSize = fh.bfOffBits + size;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD done;
  WriteFile(f, &fh, sizeof fh, &done, nullptr);
  WriteFile(f, &bi.bmiHeader, sizeof bi.bmiHeader, &done, nullptr);
  WriteFile(f, bits, size, &done, nullptr);
  CloseHandle(f);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

// -1 when there is no stored choice.
int StoredChoice() {
  DWORD v = 0, size = sizeof v, type = 0;
  if (RegGetValueA(HKEY_CURRENT_USER, kChoiceKey, "GTDefault", RRF_RT_ANY, &type, &v, &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return -1;
  return static_cast<int>(v);
}

void StoreChoice(int value) {
  RegDeleteKeyA(HKEY_CURRENT_USER, kChoiceKey);
  if (value < 0) return;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kChoiceKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), 0);
  const DWORD v = static_cast<DWORD>(value);
  RegSetValueExA(key, "GTDefault", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  RegCloseKey(key);
}

struct TFindWizard {
  DWORD pid;
  HWND found = nullptr;
};

BOOL CALLBACK FindWizardTop(HWND wnd, LPARAM lp) {
  auto* f = reinterpret_cast<TFindWizard*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(wnd, &pid);
  if (pid == f->pid && IsWindowVisible(wnd) && FindByName(wnd, L"CustomInfoPage")) {
    f->found = wnd;
    return FALSE;
  }
  return TRUE;
}

class TOfferRun {
public:
  // The log is "walk-<lang><tag>.log" in the package's folder.
  explicit TOfferRun(const std::wstring& lang, const std::wstring& tag = L"")
      : p_(L"\"" + Env("ORVO_OFFER_DIR") + L"\\offer\\setup.exe\" /LANG=" + lang + L" \"/LOG=" +
           Env("ORVO_OFFER_DIR") + L"\\walk-" + lang + tag + L".log\""),
        lang_(lang) {
    const DWORD start = GetTickCount();
    do {
      TFindWizard f{p_.Id()};
      EnumWindows(&FindWizardTop, reinterpret_cast<LPARAM>(&f));
      wnd_ = f.found;
      if (!wnd_) Sleep(50);
    } while (!wnd_ && GetTickCount() - start < 30000);
  }
  ~TOfferRun() {
    // Cancel and confirm, so the run removes its temporary folder; the
    // process is ended anyway when that does not work.
    if (wnd_ && IsWindow(wnd_) && IsVisible(Control(L"CancelButton"))) {
      Click(Control(L"CancelButton"));
      if (HWND box = WaitForOtherWindow(p_.Id(), wnd_, 3000)) {
        for (const wchar_t* yes : {L"&Yes", L"Yes"})
          if (HWND b = FindByText(box, L"Button", yes)) {
            Click(b);
            break;
          }
      }
      p_.Wait(10000);
    }
  }
  long Wait(DWORD ms) { return p_.Wait(ms); }
  HWND Wizard() const { return wnd_; }
  HWND Control(const wchar_t* name) const { return FindByName(wnd_, name); }
  bool Showing(const wchar_t* page) const {
    HWND h = Control(page);
    return h && IsVisible(h);
  }
  bool WaitFor(const wchar_t* page, DWORD ms = 10000) const {
    const DWORD start = GetTickCount();
    do {
      Settle(wnd_);
      if (Showing(page)) return true;
      Sleep(20);
    } while (GetTickCount() - start < ms);
    return false;
  }
  // From the welcome page through the accepted license page to the offer.
  void ToOffer() {
    ASSERT_NE(wnd_, nullptr) << "no wizard";
    if (Showing(L"WelcomePage")) {
      Click(Control(L"NextButton"));
      ASSERT_TRUE(WaitFor(L"LicensePage"));
    }
    Click(Control(L"CBLicense"));
    Settle(wnd_);
    Click(Control(L"NextButton"));
    ASSERT_TRUE(WaitFor(L"CustomInfoPage"));
  }
  void Shot(const std::wstring& name) {
    const std::wstring dir = Env("ORVO_OFFER_SHOTS");
    if (dir.empty()) return;
    SetForegroundWindow(wnd_);
    Settle(wnd_);
    Sleep(500);
    Capture(wnd_, dir + L"\\" + name + L".bmp");
  }

private:
  TProcess p_;
  std::wstring lang_;
  HWND wnd_ = nullptr;
};

TEST(OfferWalk, FollowsTheLicenseStartsFromTheStoredChoiceAndStoresTheNewOne) {
  StoreChoice(0);
  {
    TOfferRun run(L"en");
    run.ToOffer();
    EXPECT_EQ(ButtonCheck(run.Control(L"InstallGoogleRBtn")), BST_UNCHECKED);
    EXPECT_TRUE(IsVisible(run.Control(L"CancelButton")));
    EXPECT_FALSE(IsVisible(run.Control(L"BackButton")));
    EXPECT_EQ(GetText(run.Control(L"NextButton")), L"Next >");
    EXPECT_EQ(GetText(run.Control(L"GoogleTermsLink")), L"terms of use");
    EXPECT_EQ(GetText(run.Control(L"AndLbl")), L"and ");
    EXPECT_TRUE(IsVisible(run.Control(L"CustomInfoImage")));
    run.Shot(L"offer-en");
    EXPECT_EQ(StoredChoice(), 0);
    Click(run.Control(L"InstallGoogleRBtn"));
    Settle(run.Wizard());
    Click(run.Control(L"NextButton"));
    EXPECT_TRUE(run.WaitFor(L"SelectDirPage"));
    EXPECT_EQ(StoredChoice(), 1);
  }
  // Without a stored choice the box starts checked.
  StoreChoice(-1);
  TOfferRun run(L"en");
  run.ToOffer();
  EXPECT_EQ(ButtonCheck(run.Control(L"InstallGoogleRBtn")), BST_CHECKED);
}

std::string InstallInfo() {
  char v[256] = "";
  DWORD size = sizeof v, type = 0;
  if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Vexil\\Phone\\UI", "InstallInfo", RRF_RT_REG_SZ, &type, v,
                   &size) != ERROR_SUCCESS)
    return "(none)";
  return v;
}

// The whole offer: a user keeps the box checked, installs, and the toolbar
// installer carried by the package starts after the installation proper.
TEST(OfferWalk, ACheckedOfferInstallsTheToolbarAfterTheInstallation) {
  StoreChoice(-1);
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Vexil\\Phone\\UI");
  TOfferRun run(L"en", L"-install");
  run.ToOffer();
  ASSERT_EQ(ButtonCheck(run.Control(L"InstallGoogleRBtn")), BST_CHECKED);
  // Next through the options page (which brings the offer once more), the
  // other pages and Install, until the finished page.
  for (int i = 0; i < 12 && !run.Showing(L"FinishedPage"); ++i) {
    HWND next = run.Control(L"NextButton");
    if (IsVisible(next) && IsEnabled(next)) Click(next);
    run.WaitFor(L"FinishedPage", 3000);
  }
  ASSERT_TRUE(run.WaitFor(L"FinishedPage", 60000));
  EXPECT_EQ(InstallInfo(), "google-toolbar:offered-installed");
  EXPECT_EQ(StoredChoice(), 1);
  Click(run.Control(L"NextButton"));
  EXPECT_EQ(run.Wait(30000), 0);
  StoreChoice(-1);
}

TEST(OfferWalk, LongAndEastAsianTextsForPictures) {
  StoreChoice(-1);
  {
    TOfferRun run(L"de");
    run.ToOffer();
    EXPECT_NE(GetText(run.Control(L"FeaturesLbl")).find(L"Google Toolbar"), std::wstring::npos);
    run.Shot(L"offer-de");
  }
  TOfferRun run(L"ja");
  run.ToOffer();
  EXPECT_EQ(GetText(run.Control(L"AndLbl")), L"");
  // The whole note, as the package words it.
  EXPECT_EQ(GetText(run.Control(L"NoteLbl")).substr(0, 12), L"Google \u30c4\u30fc\u30eb\u30d0\u30fc");
  run.Shot(L"offer-ja");
  StoreChoice(-1);
}

}  // namespace
}  // namespace orvo
