/*
 * Keeps one file extractor for the session, together with the host object that gives it file
 * access, the disk prompt and message texts. GetFileExtractor builds both on first use from the
 * session's values and, for an encrypted package, brings the password up to date on later calls
 * too. FreeFileExtractor drops the extractor but keeps the host. TFileReadAhead starts decoding
 * ahead on that extractor and stops it in its destructor, so it has to be gone before the
 * extractor is freed.
 */
#include "install/SetupFileExtractor.h"

#include <windows.h>

#include <memory>

#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/SetupSession.h"
#include "win/File.h"
#include "win/FileFunc.h"
#include "wizard/NewDiskForm.h"

namespace orvo {

namespace {

std::wstring W(const std::string& utf8) {
  const std::u16string u = Utf8ToUtf16(utf8);
  // Copying unit by unit is enough because wchar_t is a 16-bit UTF-16 unit on Windows.
  return std::wstring(u.begin(), u.end());
}
std::string U8(const std::wstring& w) { return Utf16ToUtf8(std::u16string(w.begin(), w.end())); }

std::wstring AnsiToW(const std::string& s) {
  // The conversion call fails for a length of zero, so empty text returns early. Otherwise the
  // first call only measures and the second fills the string; passing the length keeps a
  // terminating null out of the count. A failed measurement gives empty text.
  if (s.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n > 0 ? n : 0, L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}
// Measures and fills like AnsiToW. Characters missing from the ANSI code page are replaced, so a
// round trip may not give back the same text.
std::string WToAnsi(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n : 0, '\0');
  if (n > 0) ::WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

class TSetupExtractorHost : public TFileExtractorHost {
public:
  // The orvo:: prefix is needed in this class wherever a method shares its name with the function
  // it calls; without it the method would find itself.
  bool FileExists(const std::string& path) override { return orvo::FileExists(path); }
  std::unique_ptr<TByteStream> OpenSourceFile(const std::string& path) override {
    return std::make_unique<TFile>(path, FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::Read);
  }
  std::string ExpandFileName(const std::string& path) override { return PathExpand(path); }
  bool AskForDisk(int32_t diskNumber, const std::string& fileName, std::string& folder) override {
    // Two encodings meet here: the prompt uses wide text, message texts pass through UTF-8, but
    // the file name and folder are converted with the ANSI code page.
    TDiskPromptContext ctx;
    ctx.Message = [](int id, const std::vector<std::wstring>& args) {
      std::vector<std::string> a;
      for (const auto& s : args) a.push_back(U8(s));
      return W(FmtSetupMessage(id, a));
    };
    // Only Yes confirms leaving, and No is the default button.
    ctx.ConfirmExit = [] {
      return LoggedMsgBox(FmtSetupMessage(msgExitSetupMessage, {}), FmtSetupMessage(msgExitSetupTitle, {}),
                          mbConfirmation, MB_YESNO | MB_DEFBUTTON2, false, IDNO) == IDYES;
    };
    ctx.ShowError = [](const std::wstring& text) { LoggedMsgBox(U8(text), "", mbError, MB_OK, true, IDOK); };
    std::wstring f = AnsiToW(folder);
    // The caller's folder is replaced only when the prompt succeeds; otherwise it stays as it was.
    if (!orvo::AskForDisk(ctx, diskNumber, AnsiToW(fileName), f)) return false;
    folder = WToAnsi(f);
    return true;
  }
  void Log(const std::string& line) override { orvo::Log(line); }
  std::string SourceIsCorruptedText() override { return FmtSetupMessage(msgSourceIsCorrupted, {}); }
  std::string InternalErrorText(const std::string& detail) override {
    return FmtSetupMessage1(msgErrorInternal, detail);
  }
};

// Declared before the extractor, which is given a reference to it: globals are destroyed in
// reverse order, so the extractor goes first.
std::unique_ptr<TSetupExtractorHost> g_host;
std::unique_ptr<TFileExtractor> g_extractor;

}  // namespace

TFileExtractor& GetFileExtractor() {
  if (!g_extractor) {
    TFileExtractorSettings s;
    s.SetupFilename = SetupFilename;
    s.SourceDir = SourceDir;
    s.FileDataOffset = FileDataOffset;
    // A count of zero or less is taken as one slice per disk.
    s.SliceCountPerDisk = SetupData.Header.SliceCountPerDisk > 0 ? SetupData.Header.SliceCountPerDisk : 1;
    s.CompressionMethod = SetupData.Header.CompressionMethod;
    s.ExternalDataFile = SetupData.Header.ExternalDataFile;
    if (!g_host) g_host = std::make_unique<TSetupExtractorHost>();
    g_extractor = std::make_unique<TFileExtractor>(s, *g_host);
  }
  // The password page may accept the password after a script extracted a
  // file: the extractor always works with the session's current one.
  if (SetupData.Header.Options.Has(TSetupHeaderOption::EncryptionUsed) &&
      g_extractor->Password() != FileExtractorPassword)
    g_extractor->SetPassword(FileExtractorPassword);
  return *g_extractor;
}

void FreeFileExtractor() { g_extractor.reset(); }

int FileReadAheadWorkers = -1;

namespace {

// Decoded data waiting per chunk: 8 pieces of 256 KB.
constexpr uint32_t kReadAheadQueueBytes = 2u << 20;

int ReadAheadWorkers() {
  // A setting of 0 or more wins over the processor count, so 0 turns read-ahead off even on a
  // machine with several processors.
  if (FileReadAheadWorkers >= 0) return FileReadAheadWorkers;
  SYSTEM_INFO si{};
  ::GetSystemInfo(&si);
  // One worker already decodes faster than the file step writes (measured on
  // the 150 MB benchmark package: a second one gained nothing), and each holds
  // a dictionary.
  return si.dwNumberOfProcessors > 1 ? 1 : 0;
}

}  // namespace

TFileReadAhead::TFileReadAhead(const std::vector<TFileDataLocation>& files) {
  const int workers = ReadAheadWorkers();
  // With nothing to decode or no workers, extractor_ stays null and the destructor does nothing.
  if (files.empty() || workers == 0) return;
  TFileExtractor* x = nullptr;
  try {
    // While x is null there is no extractor to stop. Once it is set, StartReadAhead may have
    // failed partway, so the handler stops it; extractor_ is set only after a full start.
    x = &GetFileExtractor();
    x->StartReadAhead(files, workers, kReadAheadQueueBytes);
    extractor_ = x;
  } catch (const std::exception&) {
    // No read-ahead then: the file step meets the extractor's failure at its
    // first file, where the user is asked about it.
    if (x) x->StopReadAhead();
  }
}

TFileReadAhead::~TFileReadAhead() {
  if (extractor_) extractor_->StopReadAhead();
}

}  // namespace orvo
