/*
 * Gives scripts their string lists, bitmaps and file streams: the C++ objects, and the handlers
 * that connect script members to them. RegisterStandardClasses declares the types and constants,
 * then registers one handler per class. A handler gets a member's upper-case name and kind, checks
 * the object, converts the arguments, calls the C++ method and sets the result, or returns false
 * for a member it doesn't serve. TScriptStrings builds text, comma text and name=value access on
 * primitives such as Get, Put, Insert and Delete, which TScriptStringList supplies over its own
 * items. Class indexes follow from the registration order, so the order of those calls matters.
 */
#include "pascal/StandardClasses.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "base/Exception.h"
#include "base/StrFormat.h"
#include "pascal/Runtime.h"

namespace orvo::pascal {
namespace {

// Compares upper-cased bytes; when one string is the start of the other, the shorter comes first,
// so "ab" sorts before "ABC". The cast to unsigned char is needed because toupper is undefined for
// negative values.
int CompareNoCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int x = std::toupper(static_cast<unsigned char>(a[i])), y = std::toupper(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// C stdio rather than the C++ streams: these two functions were the engine's only
// stream users, and the streams bring the whole locale machinery into it.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Binary mode keeps line ends and zero bytes as they are, which bitmaps need; SetText sorts out
// the line ends for lists.
std::string ReadFile(const std::string& name) {
  FilePtr in(std::fopen(name.c_str(), "rb"));
  if (!in) throw Exception(Format("Cannot open file \"%s\"", name.c_str()));
  std::string bytes;
  char buf[16 * 1024];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, in.get())) > 0) bytes.append(buf, got);
  return bytes;
}

// Creates the file or empties an existing one, even when there are no bytes to write. The handle
// is released before the explicit close, so that FilePtr doesn't close it a second time.
void WriteFile(const std::string& name, const std::string& bytes) {
  FilePtr out(std::fopen(name.c_str(), "wb"));
  if (!out) throw Exception(Format("Cannot create file \"%s\"", name.c_str()));
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
  // Closing flushes: a failed close is a failed write.
  if (std::fclose(out.release()) != 0) ok = false;
  if (!ok) throw Exception(Format("Cannot write file \"%s\"", name.c_str()));
}

// Reads four bytes, lowest first, whatever the byte order of the machine. The caller must make
// sure that at + 3 is inside the string. The top byte is widened to unsigned before the shift,
// since shifting it into the sign bit of an int is not well defined in older C++.
int32_t Le32(const std::string& b, size_t at) {
  return static_cast<int32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
                              static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}

}  // namespace

// --- TScriptStrings

void TScriptStrings::CheckIndex(int index, int limit) {
  // The limit is exclusive: callers pass Count() to reach an existing item and Count() + 1 where
  // the place behind the last one is allowed too.
  if (index < 0 || index >= limit) throw Exception(Format("List index out of bounds (%d)", index));
}

int TScriptStrings::Add(const std::string& s, const TVar& object) {
  int at = Count();
  Insert(at, s, object);
  return at;
}

// Scans in order and returns the first match, ignoring case. TScriptStringList replaces this with
// a search that follows its own case setting.
int TScriptStrings::IndexOf(const std::string& s) const {
  for (int i = 0, n = Count(); i < n; ++i)
    if (CompareNoCase(Get(i), s) == 0) return i;
  return -1;
}

std::string TScriptStrings::Text() const {
  std::string out;
  // Each line gets a line end, the last one too: "a" and "b" give "a\r\nb\r\n". SetText adds no
  // empty item for that final line end, so the text reads back as the same two lines.
  for (int i = 0, n = Count(); i < n; ++i) out += Get(i) + "\r\n";
  return out;
}

void TScriptStrings::SetText(const std::string& text) {
  BeginUpdate();
  Clear();
  size_t at = 0;
  while (at < text.size()) {
    // A line ends at "\r\n", a lone '\r' or a lone '\n', because at most one of each is skipped
    // below, in that order. "a\r\n\r\nb" therefore gives "a", "" and "b", and "\n\r" counts as two
    // line ends.
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    Add(text.substr(at, end - at), TVar());
    at = end;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  EndUpdate();
}

std::string TScriptStrings::CommaText() const {
  std::string out;
  for (int i = 0, n = Count(); i < n; ++i) {
    const std::string s = Get(i);
    // Items with blanks, control characters, commas or quotes must be quoted, or SetCommaText
    // would split them. An empty item among others is quoted as well. For example a, b c and x"y
    // come out as a,"b c","x""y".
    bool quote = s.empty() && n > 1;
    for (char c : s)
      if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"') quote = true;
    if (i) out += ',';
    if (!quote) {
      out += s;
      continue;
    }
    out += '"';
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    out += '"';
  }
  return out;
}

void TScriptStrings::SetCommaText(const std::string& text) {
  BeginUpdate();
  Clear();
  size_t i = 0;
  // Everything up to and including the space character is blank here, the same test CommaText uses
  // to decide on quoting.
  auto blank = [&](size_t k) { return k < text.size() && static_cast<unsigned char>(text[k]) <= ' '; };
  while (blank(i)) ++i;
  while (i < text.size()) {
    std::string item;
    if (text[i] == '"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          // Inside quotes a doubled quote stands for one, and a single quote ends the item. If the
          // closing quote never comes, the item runs to the end of the text.
          if (i + 1 < text.size() && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < text.size() && text[i] != ',' && !blank(i)) item += text[i++];
    }
    // Blanks separate items just as commas do, so "a b,c" gives three items. A comma directly
    // after a comma yields an empty item: "a,,b" gives "a", "" and "b".
    Add(item, TVar());
    while (blank(i)) ++i;
    if (i < text.size() && text[i] == ',') {
      ++i;
      while (blank(i)) ++i;
      // The loop ends with the text, so the empty item behind a trailing comma has to be added
      // here: "a," gives "a" and "".
      if (i >= text.size()) Add("", TVar());
    }
  }
  EndUpdate();
}

// The name is what stands before the first '='; an item without one has an empty name.
std::string TScriptStrings::Name(int index) const {
  std::string s = Get(index);
  size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

// Items without '=' are passed over, even if their whole text equals the name. Case is ignored
// here even in a case-sensitive list.
int TScriptStrings::IndexOfName(const std::string& name) const {
  for (int i = 0, n = Count(); i < n; ++i) {
    std::string s = Get(i);
    size_t eq = s.find('=');
    if (eq != std::string::npos && CompareNoCase(s.substr(0, eq), name) == 0) return i;
  }
  return -1;
}

std::string TScriptStrings::Value(const std::string& name) const {
  int i = IndexOfName(name);
  if (i < 0) return std::string();
  std::string s = Get(i);
  // IndexOfName only returns items that contain '=', so find succeeds here. Only the first '='
  // splits: "a=b=c" has the value "b=c".
  return s.substr(s.find('=') + 1);
}

void TScriptStrings::SetValue(const std::string& name, const std::string& value) {
  int i = IndexOfName(name);
  // Setting an empty value removes the entry, and does nothing if there is none. Otherwise the
  // whole item is rewritten, so the name takes on the spelling passed in.
  if (value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i >= 0) {
    Put(i, name + "=" + value);
  } else {
    Add(name + "=" + value, TVar());
  }
}

// --- TScriptStringList

int TScriptStringList::Compare(const std::string& a, const std::string& b) const {
  return caseSensitive_ ? a.compare(b) : CompareNoCase(a, b);
}

std::string TScriptStringList::Get(int index) const {
  CheckIndex(index, Count());
  return items_[static_cast<size_t>(index)].s;
}

void TScriptStringList::Put(int index, const std::string& s) {
  // Overwriting an item in place could break the order that the binary search in Find depends on.
  // PutObject has no such check, because objects play no part in the order.
  if (sorted_) throw Exception("Operation not allowed on sorted list");
  CheckIndex(index, Count());
  items_[static_cast<size_t>(index)].s = s;
}

TVar TScriptStringList::GetObject(int index) const {
  CheckIndex(index, Count());
  return items_[static_cast<size_t>(index)].object;
}

void TScriptStringList::PutObject(int index, const TVar& object) {
  CheckIndex(index, Count());
  items_[static_cast<size_t>(index)].object = object;
}

void TScriptStringList::Insert(int index, const std::string& s, const TVar& object) {
  if (sorted_) throw Exception("Operation not allowed on sorted list");
  // An index equal to Count() is allowed and appends; the inherited Add relies on that when the
  // list is unsorted.
  CheckIndex(index, Count() + 1);
  if (items_.size() >= kMaxArrayLength) throw Exception("Out of memory");
  items_.insert(items_.begin() + index, TItem{s, object});
}

void TScriptStringList::Delete(int index) {
  CheckIndex(index, Count());
  items_.erase(items_.begin() + index);
}

// An unsorted list appends through the inherited Add and Insert, without looking at the duplicates
// setting. A sorted list picks the place itself and writes to items_ directly, because Insert
// refuses sorted lists.
int TScriptStringList::Add(const std::string& s, const TVar& object) {
  if (!sorted_) return TScriptStrings::Add(s, object);
  int at;
  // Find sets the position in both cases: to a matching item, or to where the string has to go.
  // With Ignore the existing index is returned and the new object is dropped; with Accept the new
  // item goes in front of its equals.
  if (Find(s, at)) {
    if (duplicates_ == TDuplicates::Ignore) return at;
    if (duplicates_ == TDuplicates::Error) throw Exception("String list does not allow duplicates");
  }
  if (items_.size() >= kMaxArrayLength) throw Exception("Out of memory");
  items_.insert(items_.begin() + at, TItem{s, object});
  return at;
}

int TScriptStringList::IndexOf(const std::string& s) const {
  // Without an order there is only the linear scan; a sorted list can use the binary search.
  if (!sorted_) {
    for (size_t i = 0; i < items_.size(); ++i)
      if (Compare(items_[i].s, s) == 0) return static_cast<int>(i);
    return -1;
  }
  int at;
  return Find(s, at) ? at : -1;
}

void TScriptStringList::SetSorted(bool sorted) {
  // Sorting happens only when the setting goes from off to on. Switching it off leaves the items
  // in their present order.
  if (sorted && !sorted_) {
    sorted_ = true;
    Sort();
  }
  sorted_ = sorted;
}

void TScriptStringList::SetCaseSensitive(bool on) {
  caseSensitive_ = on;
  // The setting changes the order itself: "a", "B" is sorted without regard to case, but with it
  // "B" comes first. Without a new sort, Find would search a list that no longer fits its
  // comparison.
  if (sorted_) Sort();
}

void TScriptStringList::Sort() {
  // The stable sort keeps items that compare equal in their previous order, and their objects move
  // along with them.
  std::stable_sort(items_.begin(), items_.end(), [&](const TItem& a, const TItem& b) { return Compare(a.s, b.s) < 0; });
}

// Binary search that needs the items in Compare order. The index receives the match or, if there
// is none, the first position whose item is greater, which may be Count(). In "a", "c" a search
// for "b" returns false with index 1.
bool TScriptStringList::Find(const std::string& s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = Compare(items_[static_cast<size_t>(mid)].s, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Where duplicates aren't accepted, any match will do: lo becomes mid while hi is already
        // mid - 1, so the loop ends. With Accept the search goes on to the left and stops at the
        // first of the equal items.
        if (duplicates_ != TDuplicates::Accept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

// --- TScriptBitmap

void TScriptBitmap::LoadFromBytes(const std::string& bytes) {
  // "BM", file size, reserved, offset of the bits; then the info header:
  // size 12 (16-bit width and height) or 40 and more (32-bit, height negative for top-down)
  if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') throw Exception("Bitmap image is not valid");
  // The info header starts at byte 14, so the 26 bytes checked above just cover the 12-byte form,
  // and the larger form needs 14 + 40 = 54.
  int32_t headerSize = Le32(bytes, 14);
  int64_t w, h;
  if (headerSize == 12) {
    w = static_cast<uint8_t>(bytes[18]) | static_cast<uint8_t>(bytes[19]) << 8;
    h = static_cast<uint8_t>(bytes[20]) | static_cast<uint8_t>(bytes[21]) << 8;
  } else if (headerSize >= 40 && bytes.size() >= 54) {
    w = Le32(bytes, 18);
    h = Le32(bytes, 22);
    // The value was widened to 64 bits, so even the smallest 32-bit height can be negated without
    // overflow.
    if (h < 0) h = -h;
  } else {
    throw Exception("Bitmap image is not valid");
  }
  if (w <= 0 || h <= 0 || w > 65535 || h > 65535) throw Exception("Bitmap image is not valid");
  // Fields are set only after all checks, so a rejected image leaves the old picture in place. The
  // complete file bytes are kept, and saving writes them back unchanged.
  data = bytes;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
}

// --- TScriptFileStream

struct TScriptFileStream::TFile {
  std::FILE* f = nullptr;
};

// The high byte of the mode asks for a new file, and the low two bits give the access: 0 reads, 1
// writes, 2 does both. Other bits, such as the sharing constants, have no effect here.
TScriptFileStream::TScriptFileStream(const std::string& fileName, int mode) : file_(new TFile) {
  const bool create = (mode & 0xFF00) == 0xFF00;
  const int access = mode & 3;
  canRead_ = create || access == 0 || access == 2;
  canWrite_ = create || access == 1 || access == 2;
  if (!create && access == 3) {
    // The destructor doesn't run when a constructor throws, so file_ must be freed by hand on both
    // error paths.
    delete file_;
    throw Exception("Invalid stream mode");
  }
  // "r+b" is used for write-only access too: it keeps the existing contents and fails if the file
  // doesn't exist, while "w+b" creates or empties it. canRead_ is what refuses reading on such a
  // stream.
  file_->f = std::fopen(fileName.c_str(), create ? "w+b" : access == 0 ? "rb" : "r+b");
  if (!file_->f) {
    delete file_;
    throw Exception(Format(create ? "Cannot create file \"%s\"" : "Cannot open file \"%s\"", fileName.c_str()));
  }
}

TScriptFileStream::~TScriptFileStream() {
  std::fclose(file_->f);
  delete file_;
}

int64_t TScriptFileStream::Position() {
  long p = std::ftell(file_->f);
  return p < 0 ? 0 : p;
}

int64_t TScriptFileStream::Size() {
  // The size is found by going to the end, so the old position is remembered and restored
  // afterwards.
  long at = std::ftell(file_->f);
  std::fseek(file_->f, 0, SEEK_END);
  long end = std::ftell(file_->f);
  std::fseek(file_->f, at, SEEK_SET);
  return end < 0 ? 0 : end;
}

int64_t TScriptFileStream::Seek(int64_t offset, int origin) {
  // Origin 0 counts from the start, 1 from the current position and 2 from the end. Limiting the
  // offset and the target to 32 bits keeps the sum from overflowing and lets it fit a long on
  // platforms where that has 32 bits.
  if (origin < 0 || origin > 2 || offset < INT32_MIN || offset > INT32_MAX) throw Exception("Invalid stream position");
  int64_t base = origin == 0 ? 0 : origin == 1 ? Position() : Size();
  if (base + offset < 0 || base + offset > INT32_MAX) throw Exception("Invalid stream position");
  std::fseek(file_->f, static_cast<long>(base + offset), SEEK_SET);
  return Position();
}

size_t TScriptFileStream::Read(char* p, size_t n) {
  if (!canRead_) throw Exception("Stream read error");
  std::fseek(file_->f, 0, SEEK_CUR);  // switching between writing and reading
  return std::fread(p, 1, n, file_->f);
}

size_t TScriptFileStream::Write(const char* p, size_t n) {
  if (!canWrite_) throw Exception("Stream write error");
  // C requires a positioning call between reading and writing on the same stream, in this
  // direction as well; a seek by zero meets that without moving.
  std::fseek(file_->f, 0, SEEK_CUR);
  return std::fwrite(p, 1, n, file_->f);
}

// --- registration

namespace {

// Self and object arguments are checked against the class: a cast through a
// class the runtime does not know must not reach the C++ object as another type.
template <class T>
T* SelfAs(TNativeCall& c, int cls) {
  // A missing object and one of another class are both refused before the cast. T must be the type
  // under which the object's pointer was handed to the runtime.
  if (!c.Self() || !c.Runtime().ClassIs(c.SelfClass(), cls)) throw Exception("Invalid typecast");
  return static_cast<T*>(c.Self());
}

template <class T>
T* ArgAs(TNativeCall& c, size_t i, int cls) {
  if (!c.Object(i)) throw Exception("Nil object reference");
  if (!c.Runtime().ClassIs(c.ObjectClass(i), cls)) throw Exception("Invalid typecast");
  return static_cast<T*>(c.Object(i));
}

// Narrows a script integer to int and throws if it doesn't fit; otherwise 4294967296 could turn
// into index 0. Whether the index exists is left to the list.
int Index(TNativeCall& c, size_t i) {
  int64_t v = c.Int(i);
  if (v < INT32_MIN || v > INT32_MAX) throw Exception(Format("List index out of bounds (%lld)", static_cast<long long>(v)));
  return static_cast<int>(v);
}

}  // namespace

void RegisterStandardClasses(TScriptRuntime& rt) {
  rt.AddPrelude("type TDuplicates = (dupIgnore, dupAccept, dupError);");
  // Declarations are only filled in here; the classes are registered further down, each with its
  // handler. Every member named in these lists needs a matching upper-case branch in a handler.
  TClassDecl persistent{"TPersistent", "", {}, {"procedure Assign(Source: TPersistent);"}, {}};
  TClassDecl strings{"TStrings", "TPersistent", {}, {}, {}};
  strings.properties = {
      {"Count", "Integer", {}, true, false, false},
      {"Strings", "String", {"Integer"}, true, true, true},
      {"Objects", "TObject", {"Integer"}, true, true, false},
      {"Names", "String", {"Integer"}, true, false, false},
      {"Values", "String", {"String"}, true, true, false},
      {"Text", "String", {}, true, true, false},
      {"CommaText", "String", {}, true, true, false},
  };
  strings.methods = {
      "function Add(S: String): Integer;",
      "function AddObject(S: String; AObject: TObject): Integer;",
      "procedure Append(S: String);",
      "procedure AddStrings(Strings: TStrings);",
      "procedure Insert(Index: Integer; S: String);",
      "procedure Delete(Index: Integer);",
      "procedure Clear;",
      "function IndexOf(S: String): Integer;",
      "function IndexOfName(Name: String): Integer;",
      "function IndexOfObject(AObject: TObject): Integer;",
      "procedure Exchange(Index1, Index2: Integer);",
      "procedure Move(CurIndex, NewIndex: Integer);",
      "procedure LoadFromFile(FileName: String);",
      "procedure SaveToFile(FileName: String);",
      "procedure BeginUpdate;",
      "procedure EndUpdate;",
  };
  TClassDecl list{"TStringList", "TStrings", {}, {}, {"constructor Create;"}};
  list.properties = {
      {"Sorted", "Boolean", {}, true, true, false},
      {"CaseSensitive", "Boolean", {}, true, true, false},
      {"Duplicates", "TDuplicates", {}, true, true, false},
  };
  list.methods = {"procedure Sort;", "function Find(S: String; var Index: Integer): Boolean;"};
  TClassDecl bitmap{"TBitmap", "TPersistent", {}, {}, {"constructor Create;"}};
  bitmap.properties = {
      {"Width", "Integer", {}, true, true, false},
      {"Height", "Integer", {}, true, true, false},
      {"Empty", "Boolean", {}, true, false, false},
  };
  bitmap.methods = {"procedure LoadFromFile(FileName: String);", "procedure SaveToFile(FileName: String);"};

  rt.AddPrelude("const fmCreate = $FF00; fmOpenRead = 0; fmOpenWrite = 1; fmOpenReadWrite = 2; fmShareCompat = 0; "
                "fmShareExclusive = $10; fmShareDenyWrite = $20; fmShareDenyRead = $30; fmShareDenyNone = $40; "
                "soFromBeginning = 0; soFromCurrent = 1; soFromEnd = 2;");
  TClassDecl stream{"TStream", "", {}, {}, {}};
  stream.properties = {
      {"Position", "Int64", {}, true, true, false},
      {"Size", "Int64", {}, true, false, false},
  };
  stream.methods = {
      "function Read(var Buffer: AnsiString; Count: Longint): Longint;",
      "function Write(Buffer: AnsiString; Count: Longint): Longint;",
      "procedure ReadBuffer(var Buffer: AnsiString; Count: Longint);",
      "procedure WriteBuffer(Buffer: AnsiString; Count: Longint);",
      "function Seek(Offset: Int64; Origin: Word): Int64;",
      "function CopyFrom(Source: TStream; Count: Int64): Int64;",
  };
  TClassDecl fileStream{"TFileStream", "TStream", {}, {}, {"constructor Create(FileName: String; Mode: Word);"}};

  // Indexes in registration order (the runtime registers these first).
  const int kPersistent = static_cast<int>(rt.Declarations().classes.size());
  const int kStrings = kPersistent + 1, kList = kPersistent + 2, kBitmap = kPersistent + 3;
  const int kStream = kPersistent + 4;
  // The handlers capture by value, and capturing rt that way would copy the runtime itself, so
  // they hold this pointer instead.
  TScriptRuntime* runtime = &rt;

  rt.RegisterClass(persistent, [=](const std::string& m, TMemberKind kind, TNativeCall& c) {
    if (m != "ASSIGN" || kind != TMemberKind::Method) return false;
    // Assign between the standard classes: lists copy strings and objects, bitmaps their picture
    if (runtime->ClassIs(c.SelfClass(), kStrings)) {
      auto* self = SelfAs<TScriptStrings>(c, kStrings);
      auto* src = ArgAs<TScriptStrings>(c, 0, kStrings);
      // Assigning an object to itself must stop here, since the Clear below would otherwise empty
      // the source as well.
      if (src == self) return true;
      // The source is read completely before the target is cleared, so an error while reading
      // leaves the target as it was. The items then go through the target's own Add, so a sorted
      // list applies its order and duplicate rule to them.
      std::vector<std::pair<std::string, TVar>> items;
      for (int i = 0; i < src->Count(); ++i) items.emplace_back(src->Get(i), src->GetObject(i));
      self->BeginUpdate();
      self->Clear();
      for (auto& it : items) self->Add(it.first, it.second);
      self->EndUpdate();
      return true;
    }
    if (runtime->ClassIs(c.SelfClass(), kBitmap)) {
      // the picture only: a control's bitmap stays tied to its control
      auto* self = SelfAs<TScriptBitmap>(c, kBitmap);
      const auto* src = ArgAs<TScriptBitmap>(c, 0, kBitmap);
      if (src == self) return true;
      self->data = src->data;
      self->width = src->width;
      self->height = src->height;
      // The callback is optional and runs last, when data and size already belong together.
      if (self->changed) self->changed();
      return true;
    }
    throw Exception("Cannot assign");
  });

  rt.RegisterClass(strings, [=](const std::string& m, TMemberKind kind, TNativeCall& c) {
    if (kind == TMemberKind::Free || kind == TMemberKind::Constructor) return false;
    auto* s = SelfAs<TScriptStrings>(c, kStrings);
    // Property branches come first; the kind test after them turns away everything but methods, so
    // the branches below it can go by name alone. For indexed properties the index is argument 0
    // and a new value is argument 1; for plain ones the value is argument 0.
    const bool get = kind == TMemberKind::GetProperty, set = kind == TMemberKind::SetProperty;
    if (m == "COUNT" && get) c.SetResultInt(s->Count());
    else if (m == "STRINGS" && get) c.SetResultStr(s->Get(Index(c, 0)));
    else if (m == "STRINGS" && set) s->Put(Index(c, 0), c.Str(1));
    else if (m == "OBJECTS" && get) c.SetResult(s->GetObject(Index(c, 0)).Get());
    else if (m == "OBJECTS" && set) s->PutObject(Index(c, 0), TVar(c.Arg(1)));
    else if (m == "NAMES" && get) c.SetResultStr(s->Name(Index(c, 0)));
    else if (m == "VALUES" && get) c.SetResultStr(s->Value(c.Str(0)));
    else if (m == "VALUES" && set) s->SetValue(c.Str(0), c.Str(1));
    else if (m == "TEXT" && get) c.SetResultStr(s->Text());
    else if (m == "TEXT" && set) s->SetText(c.Str(0));
    else if (m == "COMMATEXT" && get) c.SetResultStr(s->CommaText());
    else if (m == "COMMATEXT" && set) s->SetCommaText(c.Str(0));
    else if (kind != TMemberKind::Method) return false;
    else if (m == "ADD") c.SetResultInt(s->Add(c.Str(0), TVar()));
    else if (m == "ADDOBJECT") c.SetResultInt(s->Add(c.Str(0), TVar(c.Arg(1))));
    else if (m == "APPEND") s->Add(c.Str(0), TVar());
    else if (m == "ADDSTRINGS") {
      auto* src = ArgAs<TScriptStrings>(c, 0, kStrings);
      // The source may be the list itself. Copying its items first fixes their number, so adding a
      // list of two to itself gives four items instead of a loop chasing a growing count.
      std::vector<std::pair<std::string, TVar>> items;
      for (int i = 0; i < src->Count(); ++i) items.emplace_back(src->Get(i), src->GetObject(i));
      for (auto& it : items) s->Add(it.first, it.second);
    } else if (m == "INSERT") s->Insert(Index(c, 0), c.Str(1), TVar());
    else if (m == "DELETE") s->Delete(Index(c, 0));
    else if (m == "CLEAR") s->Clear();
    else if (m == "INDEXOF") c.SetResultInt(s->IndexOf(c.Str(0)));
    else if (m == "INDEXOFNAME") c.SetResultInt(s->IndexOfName(c.Str(0)));
    else if (m == "INDEXOFOBJECT") {
      int found = -1;
      for (int i = 0; i < s->Count() && found < 0; ++i) {
        const TVar held = s->GetObject(i);
        const TValue& a = held.Get();
        const TValue& b = c.Arg(0);
        // Two nil references match. Otherwise both must be objects, and they are compared by the
        // host pointer they wrap, not by the wrapper, so separate wrappers of one object count as
        // equal.
        if (a.tag == b.tag && (a.tag == TTag::Nil || (a.tag == TTag::Obj && static_cast<THostObject*>(a.o)->ptr ==
                                                                                 static_cast<THostObject*>(b.o)->ptr)))
          found = i;
      }
      c.SetResultInt(found);
    } else if (m == "EXCHANGE" || m == "MOVE") {
      int a = Index(c, 0), b = Index(c, 1), n = s->Count();
      if (a < 0 || a >= n) throw Exception(Format("List index out of bounds (%d)", a));
      if (b < 0 || b >= n) throw Exception(Format("List index out of bounds (%d)", b));
      // The item is saved before anything changes, because both branches overwrite or delete it.
      std::string sa = s->Get(a);
      TVar oa = s->GetObject(a);
      if (m == "EXCHANGE") {
        std::string sb = s->Get(b);
        TVar ob = s->GetObject(b);
        s->Put(a, sb);
        s->PutObject(a, ob);
        s->Put(b, sa);
        s->PutObject(b, oa);
      } else if (a != b) {
        // The target index counts in the list after the removal: moving 0 to 2 in A B C D first
        // leaves B C D and then gives B C A D.
        s->Delete(a);
        s->Insert(b, sa, oa);
      }
    } else if (m == "LOADFROMFILE") s->SetText(ReadFile(c.Str(0)));
    else if (m == "SAVETOFILE") WriteFile(c.Str(0), s->Text());
    else if (m == "BEGINUPDATE") s->BeginUpdate();
    else if (m == "ENDUPDATE") s->EndUpdate();
    else return false;
    return true;
  });

  rt.RegisterClass(list, [=](const std::string& m, TMemberKind kind, TNativeCall& c) {
    if (kind == TMemberKind::Constructor) {
      auto* l = new TScriptStringList;
      // The object is handed over as TScriptStrings*, because SelfAs casts back to that type; a
      // pointer to the derived class might have a different address. The deleter keeps the real
      // type.
      runtime->AdoptObject(static_cast<TScriptStrings*>(l), [l] { delete l; });
      c.SetResultObject(static_cast<TScriptStrings*>(l), "TStringList");
      return true;
    }
    if (kind == TMemberKind::Free) return false;
    // The class check runs against the list class, which is what makes the downcast from
    // TScriptStrings valid.
    auto* l = static_cast<TScriptStringList*>(SelfAs<TScriptStrings>(c, kList));
    const bool get = kind == TMemberKind::GetProperty, set = kind == TMemberKind::SetProperty;
    if (m == "SORTED" && get) c.SetResultBool(l->Sorted());
    else if (m == "SORTED" && set) l->SetSorted(c.Bool(0));
    else if (m == "CASESENSITIVE" && get) c.SetResultBool(l->CaseSensitive());
    else if (m == "CASESENSITIVE" && set) l->SetCaseSensitive(c.Bool(0));
    else if (m == "DUPLICATES" && get) c.SetResultInt(static_cast<int>(l->Duplicates()));
    else if (m == "DUPLICATES" && set) {
      int64_t d = c.Int(0);
      // Checked before the cast, so that only the three declared values reach the enum.
      if (d < 0 || d > 2) throw Exception("Invalid value");
      l->SetDuplicates(static_cast<TDuplicates>(d));
    } else if (m == "SORT" && kind == TMemberKind::Method) l->Sort();
    else if (m == "FIND" && kind == TMemberKind::Method) {
      // The position is passed back even if nothing was found; it then tells where the string
      // would have to be inserted.
      int at = 0;
      c.SetResultBool(l->Find(c.Str(0), at));
      c.SetVarInt(1, at);
    } else return false;
    return true;
  });

  rt.RegisterClass(bitmap, [=](const std::string& m, TMemberKind kind, TNativeCall& c) {
    if (kind == TMemberKind::Constructor) {
      auto* b = new TScriptBitmap;
      runtime->AdoptObject(b, [b] { delete b; });
      c.SetResultObject(b, "TBitmap");
      return true;
    }
    if (kind == TMemberKind::Free) return false;
    auto* b = SelfAs<TScriptBitmap>(c, kBitmap);
    const bool get = kind == TMemberKind::GetProperty, set = kind == TMemberKind::SetProperty;
    // Uses the same upper limit as LoadFromBytes, but allows 0, which makes the bitmap empty.
    auto dimension = [&](int64_t v) {
      if (v < 0 || v > 65535) throw Exception("Invalid bitmap size");
      return static_cast<int>(v);
    };
    if (m == "WIDTH" && get) c.SetResultInt(b->width);
    else if ((m == "WIDTH" || m == "HEIGHT") && set) {
      // a new size makes a blank picture of that size
      int v = dimension(c.Int(0));
      int& field = m == "WIDTH" ? b->width : b->height;
      // The stored bytes describe the old size, so they are dropped when the size really changes;
      // setting the same size keeps the picture. The callback runs in both cases.
      if (v != field) b->data.clear();
      field = v;
      if (b->changed) b->changed();
    } else if (m == "HEIGHT" && get) c.SetResultInt(b->height);
    else if (m == "EMPTY" && get) c.SetResultBool(b->width == 0 || b->height == 0);
    else if (m == "LOADFROMFILE" && kind == TMemberKind::Method) {
      b->LoadFromBytes(ReadFile(c.Str(0)));
      if (b->changed) b->changed();
    } else if (m == "SAVETOFILE" && kind == TMemberKind::Method) {
      if (b->data.empty()) throw Exception("Bitmap is empty");
      WriteFile(c.Str(0), b->data);
    } else return false;
    return true;
  });

  rt.RegisterClass(stream, [=](const std::string& m, TMemberKind kind, TNativeCall& c) {
    if (kind == TMemberKind::Free || kind == TMemberKind::Constructor) return false;
    auto* st = SelfAs<TScriptStream>(c, kStream);
    const bool get = kind == TMemberKind::GetProperty;
    // Refuses negative counts before the conversion to size_t, which would turn them into huge
    // values.
    auto count = [&](size_t i) {
      int64_t n = c.Int(i);
      if (n < 0) throw Exception("Invalid stream count");
      return static_cast<size_t>(n);
    };
    if (m == "POSITION" && get) c.SetResultInt(st->Position());
    else if (m == "POSITION" && kind == TMemberKind::SetProperty) st->Seek(c.Int(0), 0);
    else if (m == "SIZE" && get) c.SetResultInt(st->Size());
    else if (kind != TMemberKind::Method) return false;
    else if (m == "READ" || m == "READBUFFER") {
      // into the characters of the buffer variable, which SetLength sized
      std::string* buf = c.UniqueVarStr(0);
      // Never reads more than the buffer holds: a count of 100 with a buffer of 10 characters
      // reads at most 10. READ reports that number, while READBUFFER throws unless the full count
      // arrived.
      size_t n = std::min(count(1), buf ? buf->size() : size_t{0});
      size_t got = n ? st->Read(buf->data(), n) : 0;
      if (m == "READBUFFER" && got != count(1)) throw Exception("Stream read error");
      if (m == "READ") c.SetResultInt(static_cast<int64_t>(got));
    } else if (m == "WRITE" || m == "WRITEBUFFER") {
      std::string data = c.Str(0);
      // The count is limited to the length of the data, so WRITEBUFFER also throws when asked for
      // more bytes than the string has.
      size_t n = std::min(count(1), data.size());
      size_t put = n ? st->Write(data.data(), n) : 0;
      if (m == "WRITEBUFFER" && (put != count(1))) throw Exception("Stream write error");
      if (m == "WRITE") c.SetResultInt(static_cast<int64_t>(put));
    } else if (m == "SEEK") {
      c.SetResultInt(st->Seek(c.Int(0), static_cast<int>(c.Int(1))));
    } else if (m == "COPYFROM") {
      auto* src = ArgAs<TScriptStream>(c, 0, kStream);
      int64_t n = c.Int(1);
      // A count of 0 means the whole source, which is first moved back to its start. Any other
      // count copies from the source's current position.
      if (n == 0) {
        src->Seek(0, 0);
        n = src->Size();
      }
      if (n < 0) throw Exception("Invalid stream count");
      std::string chunk(65536, '\0');
      int64_t done = 0;
      while (done < n) {
        // Copies in pieces of at most 65536 bytes: 150000 bytes go as 65536, 65536 and 18928. A
        // source that ends early ends the copy with an exception, after the earlier pieces have
        // been written.
        size_t want = static_cast<size_t>(std::min<int64_t>(n - done, static_cast<int64_t>(chunk.size())));
        size_t got = src->Read(chunk.data(), want);
        if (got != want || st->Write(chunk.data(), got) != got) throw Exception("Stream read error");
        done += static_cast<int64_t>(got);
      }
      c.SetResultInt(done);
    } else return false;
    return true;
  });

  rt.RegisterClass(fileStream, [=](const std::string&, TMemberKind kind, TNativeCall& c) {
    if (kind != TMemberKind::Constructor) return false;
    int64_t mode = c.Int(1);
    // If the file can't be opened, the constructor throws and nothing has been adopted. Afterwards
    // the runtime holds it as TScriptStream*, the type the stream handler casts back to.
    auto* f = new TScriptFileStream(c.Str(0), static_cast<int>(mode & 0xFFFF));
    runtime->AdoptObject(static_cast<TScriptStream*>(f), [f] { delete f; });
    c.SetResultObject(static_cast<TScriptStream*>(f), "TFileStream");
    return true;
  });
}

}  // namespace orvo::pascal
