/*
 * Serves the check list's accessibility object by wrapping the one the system makes for a standard
 * list box window. CheckListGetObject loads the library through g_oleacc, creates the standard
 * object, puts a TCheckListAccessible around it and turns that into the message result. For a row,
 * the wrapper takes role, value and check state from the list itself; other questions go on to the
 * standard object. Row translates the 1-based child ids of the interface into the list's 0-based
 * rows, and its -1 sends a question to the standard object.
 */
#include "wizard/CheckListAccessible.h"

#include <oleacc.h>

#include <string>

#include "base/Exception.h"
#include "wizard/NewCheckListBox.h"

namespace orvo {
namespace {

using TCreateStd = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using TLresultFromObject = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);

// The library is loaded at the first Load that succeeds and then stays loaded. A failed load is
// tried again on the next call; when the library is there but an entry point is missing, Load
// keeps returning false without another lookup.
struct TOleAcc {
  HMODULE lib = nullptr;
  TCreateStd CreateStd = nullptr;
  TLresultFromObject LresultFrom = nullptr;
  bool Load() {
    if (!lib) {
      lib = LoadLibraryW(L"oleacc.dll");
      if (lib) {
        CreateStd = reinterpret_cast<TCreateStd>(GetProcAddress(lib, "CreateStdAccessibleObject"));
        LresultFrom = reinterpret_cast<TLresultFromObject>(GetProcAddress(lib, "LresultFromObject"));
      }
    }
    return CreateStd && LresultFrom;
  }
};
// Shared by all check lists of the program.
TOleAcc g_oleacc;

// Delegates everything to the standard object except role, state and value.
class TCheckListAccessible final : public IAccessible {
public:
  // Takes over the caller's reference to `std`, which the destructor gives back, so the caller
  // must not release it as well.
  TCheckListAccessible(TNewCheckListBox* list, IAccessible* std) : list_(list), std_(std) {}
  ~TCheckListAccessible() { std_->Release(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    // These interfaces must yield the wrapper: passed on, the query would hand the client the
    // standard object, and the check list's roles and states would be lost.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    return std_->QueryInterface(riid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because refs_ is gone once the object has deleted itself.
    LONG r = InterlockedDecrement(&refs_);
    if (r == 0) delete this;
    return static_cast<ULONG>(r);
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return std_->GetTypeInfoCount(n); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override { return std_->GetTypeInfo(i, l, t); }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
    return std_->GetIDsOfNames(r, n, c, l, d);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e,
                                   UINT* a) override {
    return std_->Invoke(d, r, l, f, p, v, e, a);
  }

  // Child ids pass through unchanged, since the standard list box object numbers its children from
  // 1 in the same way.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override { return std_->get_accParent(p); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* n) override { return std_->get_accChildCount(n); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT v, IDispatch** d) override { return std_->get_accChild(v, d); }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT v, BSTR* s) override { return std_->get_accName(v, s); }
  // A row's value is its nesting level as decimal text, so a row at level 2 reports "2". The
  // client frees the string.
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT v, BSTR* s) override {
    int row = Row(v);
    if (row < 0) return std_->get_accValue(v, s);
    if (!s) return E_POINTER;
    *s = SysAllocString(std::to_wstring(list_->ItemLevel(row)).c_str());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT v, BSTR* s) override { return std_->get_accDescription(v, s); }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT v, VARIANT* r) override {
    if (!r) return E_POINTER;
    // The list itself has to be handled before Row is asked, because Row gives -1 for CHILDID_SELF
    // (0) as well as for unknown ids.
    if (v.vt == VT_I4 && v.lVal == CHILDID_SELF) {
      r->vt = VT_I4;
      r->lVal = kRoleOutline;
      return S_OK;
    }
    int row = Row(v);
    if (row < 0) return std_->get_accRole(v, r);
    r->vt = VT_I4;
    // Items that are neither check box nor radio button are reported as plain text.
    switch (list_->Items().Item(row).Kind) {
      case TCheckItemKind::ikCheckBox: r->lVal = kRoleCheckButton; break;
      case TCheckItemKind::ikRadioButton: r->lVal = kRoleRadioButton; break;
      default: r->lVal = kRoleStaticText; break;
    }
    return S_OK;
  }
  // Starts from the standard object's state and only adds bits, so whatever it reported for the
  // row, such as focus or selection, is kept. A row that is checked and disabled gets 0x10 and 0x1
  // added, 0x11 together.
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT v, VARIANT* st) override {
    if (!st) return E_POINTER;
    HRESULT hr = std_->get_accState(v, st);
    int row = Row(v);
    if (row < 0) return hr;
    if (FAILED(hr) || st->vt != VT_I4) {
      // The standard object may not know the rows: start from no state.
      st->vt = VT_I4;
      st->lVal = 0;
      hr = S_OK;
    }
    // An unchecked row adds no bit: the absence of both checked and mixed is what says so.
    switch (list_->State(row)) {
      case TCheckBoxState::cbChecked: st->lVal |= kStateChecked; break;
      case TCheckBoxState::cbGrayed: st->lVal |= kStateMixed; break;
      default: break;
    }
    if (!list_->ItemEnabled(row)) st->lVal |= kStateUnavailable;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT v, BSTR* s) override { return std_->get_accHelp(v, s); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* f, VARIANT v, LONG* t) override { return std_->get_accHelpTopic(f, v, t); }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT v, BSTR* s) override { return std_->get_accKeyboardShortcut(v, s); }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* v) override { return std_->get_accFocus(v); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* v) override { return std_->get_accSelection(v); }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT v, BSTR* s) override { return std_->get_accDefaultAction(v, s); }
  HRESULT STDMETHODCALLTYPE accSelect(LONG f, VARIANT v) override { return std_->accSelect(f, v); }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h, VARIANT v) override {
    return std_->accLocation(x, y, w, h, v);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG d, VARIANT s, VARIANT* e) override { return std_->accNavigate(d, s, e); }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* v) override { return std_->accHitTest(x, y, v); }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT v) override { return std_->accDoDefaultAction(v); }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT v, BSTR s) override { return std_->put_accName(v, s); }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT v, BSTR s) override { return std_->put_accValue(v, s); }

private:
  // The row of a child id (row + 1), or -1 for the list itself or an unknown id.
  int Row(const VARIANT& v) const {
    // With three rows the ids 1 to 3 give rows 0 to 2, while 0 and 4 give -1. The count is read at
    // each call, so an id that was valid before rows were removed is turned down here.
    if (v.vt != VT_I4 || v.lVal <= 0 || v.lVal > list_->ItemCount()) return -1;
    return v.lVal - 1;
  }
  // Starts at 1 for the creator, which CheckListGetObject releases once the result has been made.
  LONG refs_ = 1;
  TNewCheckListBox* list_;
  IAccessible* std_;
};

}  // namespace

bool CheckListGetObject(TNewCheckListBox* list, HWND wnd, WPARAM wp, LPARAM lp, LRESULT& result) {
  // The cast compares the low 32 bits only: OBJID_CLIENT is negative, and on 64-bit systems lp may
  // arrive with or without its sign extended.
  if (static_cast<LONG>(lp) != OBJID_CLIENT || !g_oleacc.Load()) return false;
  try {
    IAccessible* std = nullptr;
    if (FAILED(g_oleacc.CreateStd(wnd, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&std))) || !std)
      throw Exception("CreateStdAccessibleObject failed");
    auto* acc = new TCheckListAccessible(list, std);
    result = g_oleacc.LresultFrom(IID_IAccessible, wp, acc);
    acc->Release();  // the result holds its own reference
    return true;
  } catch (const Exception&) {
    return false;  // default list box behaviour
  }
}

}  // namespace orvo
