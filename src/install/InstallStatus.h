// What the installation shows while it runs, and the points where it lets the
// user in: the status and file-name texts, the progress counter and its bar,
// and the processing of pending messages with the Cancel test.
//
// The wizard's installing page implements TInstallingPageView (StatusLabel,
// FilenameLabel, ProgressGauge, the Cancel button). Without a view (silent
// runs, tests) the texts are only kept and messages are still processed.
#pragma once
#include <cstdint>
#include <string>

namespace orvo {

class TInstallingPageView {
public:
  virtual ~TInstallingPageView() = default;
  // StatusLabel: the text, repainted at once.
  virtual void SetStatusText(const std::wstring& text) = 0;
  // FilenameLabel: the full name (empty clears it); the view shortens it to
  // the label's width with the label's font (ShortenPathForWidth).
  virtual void SetFileNameText(const std::wstring& fileName, bool repaintNow) = 0;
  // ProgressGauge: `position` units of `total` done (total > 0).
  virtual void SetProgress(uint64_t position, uint64_t total) = 0;
  // Rolling back: hide the progress bar, disable Cancel, repaint the wizard.
  virtual void BeginRollback() = 0;
  // Whether the wizard is on screen (a rollback then pauses so it can be read).
  virtual bool WizardVisible() const = 0;
};

// The view the driver talks to; null: none.
void SetInstallingPageView(TInstallingPageView* view);
TInstallingPageView* InstallingPageView();

// The texts last shown (kept also without a view: tests read them).
const std::wstring& InstallStatusText();
const std::wstring& InstallFileNameText();

// Shows a status text (UTF-8) and clears the file name.
void SetInstallStatus(const std::string& text);
// Shows a file name (ANSI code page); empty clears the label.
void ShowCurrentFileName(const std::string& fileName, bool repaintNow = false);

// The progress counter: file data sizes as they are written, 1000 per shortcut,
// 1000 each for the INI and registry steps. The bar is scaled against
// `InstallProgressTotal`, the sum of that work computed before installing.
extern uint64_t InstallProgress;
extern uint64_t InstallProgressTotal;
void AddInstallProgress(uint64_t count);
void SetInstallProgress(uint64_t value);
// Work units of one shortcut and of the INI and registry steps.
constexpr uint64_t kInstallProgressEntryWeight = 1000;

// The silent abort when Cancel was asked for; pending messages; the test again.
void ProcessInstallEvents();
// The same while file data is written: the Cancel test every time, the
// pending messages only when kInstallEventsIntervalMs have passed since they
// were last processed. Looking for messages is a server round trip under
// Wine even when there are none, and a file step calls this per 64 KB piece
// and per file.
void ProcessInstallEventsWhileCopying();
constexpr unsigned kInstallEventsIntervalMs = 25;

}  // namespace orvo
