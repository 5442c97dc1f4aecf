/*
 * Turns a memo into a rich edit window when one of two system libraries loads, and leaves it a
 * plain edit otherwise. CreateParams picks the library and window class; AfterCreateWnd then
 * finishes the set-up and streams in any RTF that was waiting. Content given before there is a
 * window can be held in pendingRtf_, and reading it back creates the window first. The library
 * references are shared by the viewers through global counts, and a viewer gives its own up only
 * after its window is gone.
 */
#include "wizard/RichEditViewer.h"

#include <richedit.h>
#include <shellapi.h>

namespace orvo {
namespace {

// One reference count per library: the last viewer that loaded it frees it.
struct TRichLib {
  HMODULE module = nullptr;
  int refs = 0;
};
TRichLib g_riched20, g_riched32;

bool Acquire(TRichLib& lib, const wchar_t* name) {
  if (!lib.module) lib.module = LoadLibraryW(name);
  // A failed load leaves the count alone, so the caller can try the next library and owes no
  // Release.
  if (!lib.module) return false;
  ++lib.refs;
  return true;
}

void Release(TRichLib& lib) {
  if (lib.refs > 0 && --lib.refs == 0 && lib.module) {
    FreeLibrary(lib.module);
    lib.module = nullptr;
  }
}

struct TStreamSource {
  const std::string* bytes;
  size_t pos;
};

DWORD CALLBACK ReadBytes(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* got) {
  auto* s = reinterpret_cast<TStreamSource*>(cookie);
  // Hands out at most what is left: with 10 bytes, pos 8 and cb 4096, n is 2. The next call gives
  // 0, which tells the control that the stream has ended.
  size_t n = std::min(static_cast<size_t>(cb), s->bytes->size() - s->pos);
  memcpy(buf, s->bytes->data() + s->pos, n);
  s->pos += n;
  *got = static_cast<LONG>(n);
  return 0;
}

DWORD CALLBACK WriteBytes(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* done) {
  reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buf), static_cast<size_t>(cb));
  *done = cb;
  return 0;
}

}  // namespace

const TClassInfo& TRichEditViewer::StaticClass() {
  static const TClassInfo info("TRichEditViewer", &TMemo::StaticClass(), [](TClassInfo& c) {
    c.Prop<TRichEditViewer>("UseRichEdit", &TRichEditViewer::UseRichEdit, &TRichEditViewer::SetUseRichEdit);
    c.WriteOnly<TRichEditViewer>("RTFText", &TRichEditViewer::SetRTFTextW);
    c.Create = [](TComponent* owner) -> TObject* { return new TRichEditViewer(owner); };
  });
  return info;
}

TRichEditViewer::TRichEditViewer(TComponent* owner) : TMemo(owner) {
  SetReadOnly(true);
}

TRichEditViewer::~TRichEditViewer() {
  // The window goes first, since its class and window procedure live in the module that
  // ReleaseLibrary may unload.
  if (HandleIfAllocated()) DestroyWnd();
  ReleaseLibrary();
}

void TRichEditViewer::ReleaseLibrary() {
  if (loaded_ == 2) Release(g_riched20);
  if (loaded_ == 1) Release(g_riched32);
  loaded_ = 0;
}

void TRichEditViewer::CreateParams(TCreateParams& p) {
  TMemo::CreateParams(p);
  version_ = 0;
  if (!useRichEdit_) return;
  // A recreated window uses the reference already held, so the count rises once per viewer and not
  // once per window.
  if (loaded_ == 0) {
    if (Acquire(g_riched20, L"RICHED20.DLL")) loaded_ = 2;
    else if (Acquire(g_riched32, L"RICHED32.DLL")) loaded_ = 1;
  }
  if (loaded_ == 2) {
    p.ClassName = RICHEDIT_CLASSW;  // "RichEdit20W": the Unicode face of rich edit 2.0
    version_ = 2;
  } else if (loaded_ == 1) {
    p.ClassName = L"RICHEDIT";
    version_ = 1;
  }
}

void TRichEditViewer::AfterCreateWnd() {
  TMemo::AfterCreateWnd();
  HWND w = HandleIfAllocated();
  if (version_ == 2) {
    SendMessageW(w, EM_AUTOURLDETECT, TRUE, 0);
    // EN_LINK is sent only when the event mask asks for it; NotifyMessage depends on this.
    SendMessageW(w, EM_SETEVENTMASK, 0, ENM_LINK);
  }
  if (version_) SendBackColor();
  if (rtfPending_) {
    rtfPending_ = false;
    std::string bytes;
    // The flag is cleared and the bytes are swapped out before the call, so SetRTFText works on a
    // local string while SetCaption is free to clear the pending fields.
    bytes.swap(pendingRtf_);
    SetRTFText(bytes);
  }
}

void TRichEditViewer::MakePendingWindow() const {
  if (rtfPending_ && !HandleIfAllocated()) const_cast<TRichEditViewer*>(this)->Handle();
}

std::wstring TRichEditViewer::Caption() const {
  MakePendingWindow();
  return TMemo::Caption();
}

bool TRichEditViewer::HoldsRichText() const {
  // richText_ is settled only when the bytes are streamed in; read earlier, it would be false for
  // RTF that is still waiting.
  MakePendingWindow();
  return richText_;
}

void TRichEditViewer::SendBackColor() {
  if (HWND w = HandleIfAllocated(); w && version_)
    SendMessageW(w, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Color())));
}

void TRichEditViewer::ColorChanged() {
  TMemo::ColorChanged();
  SendBackColor();
}

LRESULT TRichEditViewer::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The control was given a resolved RGB value, so a system colour has to be resolved and sent
  // again.
  if (msg == WM_SYSCOLORCHANGE) SendBackColor();
  return TMemo::WndProc(msg, wp, lp);
}

void TRichEditViewer::SetUseRichEdit(bool u) {
  if (u == useRichEdit_) return;
  useRichEdit_ = u;
  if (!u) {
    bool had = HandleAllocated();
    if (had) DestroyWnd();
    ReleaseLibrary();
    if (had) Handle();
  } else {
    RecreateWnd();
  }
}

bool TRichEditViewer::StreamIn(const std::string& bytes, unsigned format) {
  TStreamSource src{&bytes, 0};
  EDITSTREAM es{};
  es.dwCookie = reinterpret_cast<DWORD_PTR>(&src);
  es.pfnCallback = &ReadBytes;
  LRESULT n = SendMessageW(HandleIfAllocated(), EM_STREAMIN, format, reinterpret_cast<LPARAM>(&es));
  // The message returns the number of characters read, so zero for non-empty input counts as a
  // failure even without an error code.
  return es.dwError == 0 && (n > 0 || bytes.empty());
}

void TRichEditViewer::SetRTFText(const std::string& bytes, bool makeWindow) {
  HWND w = makeWindow ? Handle() : HandleIfAllocated();
  if (!w && !makeWindow) {
    TMemo::SetCaption(L"");
    richText_ = false;
    rtfPending_ = true;
    pendingRtf_ = bytes;
    return;
  }
  if (!w || !version_) {
    SetCaption(std::wstring(bytes.begin(), bytes.end()));
    return;
  }
  SendMessageW(w, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  // Text that is not rich text goes in again as plain text.
  bool isRtf = bytes.rfind("{\\rtf", 0) == 0;
  // A failed RTF stream also leaves richText_ false, and the same bytes then go in as plain text.
  richText_ = isRtf && StreamIn(bytes, SF_RTF);
  if (!richText_) StreamIn(bytes, SF_TEXT);
}

std::string TRichEditViewer::RTFText() {
  std::string out;
  HWND w = Handle();  // also takes text waiting for the window
  if (!w || !version_) return out;
  EDITSTREAM es{};
  es.dwCookie = reinterpret_cast<DWORD_PTR>(&out);
  es.pfnCallback = &WriteBytes;
  SendMessageW(w, EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&es));
  // A broken-off stream yields nothing instead of half a document; LoadFrom then falls back to
  // plain text.
  if (es.dwError != 0) out.clear();
  return out;
}

void TRichEditViewer::LoadFrom(TRichEditViewer& source) {
  if (source.HoldsRichText() && UseRichEdit()) {
    const std::string rtf = source.RTFText();
    if (!rtf.empty()) {
      SetRTFText(rtf);
      // If this viewer got only a plain edit window, SetRTFText has put the raw markup in and
      // richText_ is false; the plain text below replaces it.
      if (richText_) return;
    }
  }
  SetCaption(source.Text());
}

void TRichEditViewer::SetCaption(const std::wstring& s) {
  richText_ = false;
  // New text cancels RTF still waiting, which AfterCreateWnd would otherwise stream in over it.
  rtfPending_ = false;
  pendingRtf_.clear();
  if (HWND w = HandleIfAllocated(); w && version_) SendMessageW(w, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  TMemo::SetCaption(s);
}

LRESULT TRichEditViewer::NotifyMessage(NMHDR* nm) {
  if (nm->code == EN_LINK) {
    auto* link = reinterpret_cast<ENLINK*>(nm);
    if (link->msg == WM_LBUTTONDOWN) {
      // One character more than the link, for the terminating null: a range from 10 to 29 needs
      // 20. The message returns the length without the null, and the resize trims to that.
      std::wstring url(static_cast<size_t>(link->chrg.cpMax - link->chrg.cpMin) + 1, L'\0');
      TEXTRANGEW tr{link->chrg, url.data()};
      LRESULT n = SendMessageW(HandleIfAllocated(), EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr));
      url.resize(static_cast<size_t>(n));
      lastLink_ = url;
      if (OpenLinks) ShellExecuteW(HandleIfAllocated(), L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      return 1;
    }
  }
  return 0;
}

}  // namespace orvo
