// The classes every script has without the engine: TPersistent, TStrings,
// TStringList, TBitmap, TStream and TFileStream. TScriptRuntime registers them before anything
// else, so engine classes can name them (TMemo.Lines: TStrings,
// TBitmapImage.Bitmap: TBitmap).
//
// An engine object that scripts should see as TStrings (a memo's lines)
// derives from TScriptStrings and is handed to scripts as a TScriptStrings*
// (SetResultObject(static_cast<TScriptStrings*>(p), "TStrings")): the TStrings
// members work on any TScriptStrings. Likewise a TBitmap is a TScriptBitmap*.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pascal/Value.h"

namespace orvo::pascal {

class TScriptRuntime;

// The list behind TStrings: strings with an object reference each.
class TScriptStrings {
public:
  virtual ~TScriptStrings() = default;
  virtual int Count() const = 0;
  virtual std::string Get(int index) const = 0;
  virtual void Put(int index, const std::string& s) = 0;
  virtual TVar GetObject(int index) const = 0;
  virtual void PutObject(int index, const TVar& object) = 0;
  virtual void Insert(int index, const std::string& s, const TVar& object) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  // Add appends; a sorted list puts the string in its place (and may refuse duplicates).
  virtual int Add(const std::string& s, const TVar& object);
  virtual int IndexOf(const std::string& s) const;
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}

  // Lines each followed by CR LF; setting splits at CR LF, LF or CR.
  std::string Text() const;
  void SetText(const std::string& text);
  // Items separated by commas, quoted with " when they hold blanks, commas or quotes.
  std::string CommaText() const;
  void SetCommaText(const std::string& text);
  // "name=value" items.
  std::string Name(int index) const;
  int IndexOfName(const std::string& name) const;
  std::string Value(const std::string& name) const;
  void SetValue(const std::string& name, const std::string& value);

protected:
  // "List index out of bounds (%d)" unless 0 <= index < limit.
  static void CheckIndex(int index, int limit);
};

enum class TDuplicates { Ignore, Accept, Error };

// TStringList: the runtime's own list, optionally sorted.
class TScriptStringList : public TScriptStrings {
public:
  int Count() const override { return static_cast<int>(items_.size()); }
  std::string Get(int index) const override;
  void Put(int index, const std::string& s) override;
  TVar GetObject(int index) const override;
  void PutObject(int index, const TVar& object) override;
  void Insert(int index, const std::string& s, const TVar& object) override;
  void Delete(int index) override;
  void Clear() override { items_.clear(); }
  int Add(const std::string& s, const TVar& object) override;
  int IndexOf(const std::string& s) const override;

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool on);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates d) { duplicates_ = d; }
  void Sort();
  // Binary search of a sorted list: true when found; index is where s is or would go.
  bool Find(const std::string& s, int& index) const;

private:
  int Compare(const std::string& a, const std::string& b) const;
  struct TItem {
    std::string s;
    TVar object;
  };
  std::vector<TItem> items_;
  bool sorted_ = false, caseSensitive_ = false;
  TDuplicates duplicates_ = TDuplicates::Ignore;
};

// TBitmap: a Windows bitmap file's bytes with its size; the UI layer makes a
// picture of it where one is shown.
struct TScriptBitmap {
  std::string data;  // the whole ".bmp" file; empty for an empty bitmap
  int width = 0, height = 0;
  // Called after a script changed the picture (loaded, resized or assigned
  // it): a bitmap that belongs to a control shows the new picture there.
  std::function<void()> changed;
  // Checks the file header and takes the size from it ("Bitmap image is not valid").
  void LoadFromBytes(const std::string& bytes);
};

// TStream: bytes with a position; TFileStream over a file.
class TScriptStream {
public:
  virtual ~TScriptStream() = default;
  virtual int64_t Size() = 0;
  virtual int64_t Position() = 0;
  // origin 0 from the start, 1 from the position, 2 from the end; the new position
  virtual int64_t Seek(int64_t offset, int origin) = 0;
  virtual size_t Read(char* p, size_t n) = 0;
  virtual size_t Write(const char* p, size_t n) = 0;
};

// Mode: fmCreate ($FF00) creates or empties the file; otherwise the low bits
// say fmOpenRead (0), fmOpenWrite (1) or fmOpenReadWrite (2); sharing bits are ignored.
class TScriptFileStream : public TScriptStream {
public:
  TScriptFileStream(const std::string& fileName, int mode);
  ~TScriptFileStream() override;
  int64_t Size() override;
  int64_t Position() override;
  int64_t Seek(int64_t offset, int origin) override;
  size_t Read(char* p, size_t n) override;
  size_t Write(const char* p, size_t n) override;

private:
  struct TFile;
  TFile* file_;
  bool canRead_, canWrite_;
};

void RegisterStandardClasses(TScriptRuntime& rt);

}  // namespace orvo::pascal
