// A read-only viewer for plain or rich text. With UseRichEdit it is a rich
// edit control (version 2.0, or 1.0 when that is all there is) that finds URLs
// and opens a clicked one with the shell.
#pragma once
#include <string>

#include "win/StdControls.h"

namespace orvo {

class TRichEditViewer : public TMemo {
  ORVO_CLASS_INFO
public:
  explicit TRichEditViewer(TComponent* owner);
  ~TRichEditViewer() override;
  bool UseRichEdit() const { return useRichEdit_; }
  void SetUseRichEdit(bool u);
  // Which library the window came from: 2 (riched20), 1 (riched32), 0 (plain edit).
  int RichEditVersion() const { return version_; }
  // Replaces the content: as rich text, or as plain text when the bytes are not RTF.
  // Without a window yet the bytes wait for it, unless `makeWindow` is set.
  void SetRTFText(const std::string& bytes, bool makeWindow = true);
  void SetRTFTextW(const std::wstring& s) { SetRTFText(std::string(s.begin(), s.end())); }
  void SetCaption(const std::wstring& s) override;
  // Text waiting for the window is read through the window.
  std::wstring Caption() const override;
  // Whether the content came in as rich text (SetRTFText with RTF bytes).
  bool HoldsRichText() const;
  // The content as RTF bytes (empty when this is not a rich edit window).
  std::string RTFText();
  // Shows what `source` shows: its rich text when it holds rich text and both
  // are rich edit windows, else its plain text (in this viewer's own font).
  void LoadFrom(TRichEditViewer& source);
  // The URL a click opened last (for tests; the shell is asked as well).
  const std::wstring& LastOpenedLink() const { return lastLink_; }
  bool OpenLinks = true;  // tests turn the shell call off

protected:
  void CreateParams(TCreateParams& p) override;
  void AfterCreateWnd() override;
  LRESULT NotifyMessage(NMHDR* nm) override;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void ColorChanged() override;

private:
  void ReleaseLibrary();
  void SendBackColor();
  bool StreamIn(const std::string& bytes, unsigned format);
  // Makes the window, so that text waiting for it goes in.
  void MakePendingWindow() const;

  bool useRichEdit_ = true;
  bool richText_ = false;
  int version_ = 0;
  int loaded_ = 0;  // the library this viewer holds a reference on
  // Bytes given to SetRTFText before the window existed; its creation takes them.
  bool rtfPending_ = false;
  std::string pendingRtf_;
  std::wstring lastLink_;
};

}  // namespace orvo
