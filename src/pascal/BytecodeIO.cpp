// The byte form of compiled code. All integers are little-endian 32-bit words;
// strings and lists are a count followed by their items. Every count is checked
// against the bytes that remain before anything is allocated for it.
#include <cstring>

#include "base/Exception.h"
#include "base/StrFormat.h"
#include "pascal/Bytecode.h"

namespace orvo::pascal {
namespace {

// Turns a TScriptCode into one byte string and back. SaveScriptCode feeds the tables to a TWriter,
// which appends to a single buffer; LoadScriptCode walks the same fields in the same order with a
// TReader, whose position moves past what was read. Fields carry no tag or name, so a change on
// one side needs the same change on the other, and a version step if older data must still load.
// Damaged input ends in an exception, and a loaded result passes through ValidateScriptCode before
// it is returned.
class TWriter {
public:
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U32(uint32_t v) {
    // Lowest byte first, whatever the byte order of the machine: 0x01020304 is stored as 04 03 02
    // 01.
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>(v >> (8 * i)));
  }
  void I64(int64_t v) {
    U32(static_cast<uint32_t>(v));
    // Shifting the unsigned value keeps sign bits out of the high word, which follows the low one
    // as the reader's I64 expects.
    U32(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
  }
  void Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    out_ += s;
  }
  void Bytes(const std::vector<uint8_t>& b) {
    U32(static_cast<uint32_t>(b.size()));
    for (uint8_t x : b) U8(x);
  }
  void Words(const std::vector<uint32_t>& w) {
    U32(static_cast<uint32_t>(w.size()));
    for (uint32_t x : w) U32(x);
  }
  std::string& Out() { return out_; }

private:
  std::string out_;
};

class TReader {
public:
  explicit TReader(const std::string& in) : in_(in) {}
  [[noreturn]] static void Damaged(const char* what) {
    throw Exception(Format("The compiled script code is damaged (%s)", what));
  }
  void Need(size_t n) {
    // pos_ stays at or below the size, so this subtraction cannot wrap, while pos_ + n could
    // overflow for a huge n.
    if (in_.size() - pos_ < n) Damaged("truncated");
  }
  uint8_t U8() {
    Need(1);
    return static_cast<uint8_t>(in_[pos_++]);
  }
  uint32_t U32() {
    Need(4);
    uint32_t v = 0;
    // The inner cast to uint8_t stops sign extension: a char holding 0xFF would otherwise set the
    // upper bytes of v as well.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(in_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return v;
  }
  int64_t I64() {
    // Two statements fix the order of the reads; inside one expression the compiler could take the
    // high word first.
    uint64_t lo = U32();
    uint64_t hi = U32();
    return static_cast<int64_t>(lo | (hi << 32));
  }
  // A count of items that take at least minBytes each.
  uint32_t Count(size_t minBytes) {
    uint32_t n = U32();
    // Dividing what is left avoids a product that could overflow. With 10 bytes left and minBytes
    // 4, a count of 2 passes and 3 is refused.
    if (minBytes && n > (in_.size() - pos_) / minBytes) Damaged("count exceeds the data");
    return n;
  }
  std::string Str() {
    uint32_t n = Count(1);
    std::string s = in_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  std::vector<uint8_t> Bytes() {
    uint32_t n = Count(1);
    std::vector<uint8_t> b(in_.begin() + pos_, in_.begin() + pos_ + n);
    pos_ += n;
    return b;
  }
  std::vector<uint32_t> Words() {
    uint32_t n = Count(4);
    std::vector<uint32_t> w(n);
    for (auto& x : w) x = U32();
    return w;
  }
  bool AtEnd() const { return pos_ == in_.size(); }
  const char* Raw(size_t n) {
    Need(n);
    const char* p = in_.data() + pos_;
    pos_ += n;
    return p;
  }

private:
  // Held by reference, so the string given to the constructor must outlive the reader.
  const std::string& in_;
  size_t pos_ = 0;
};

}  // namespace

std::string SaveScriptCode(const TScriptCode& c) {
  TWriter w;
  w.Out().append(kCodeMagic, sizeof kCodeMagic);
  w.U32(kCodeVersion);
  w.U32(static_cast<uint32_t>(c.constants.size()));
  for (const auto& k : c.constants) {
    w.U8(k.kind);
    if (k.kind == TConstant::kInt) w.I64(k.i);
    else if (k.kind == TConstant::kDbl) {
      int64_t bits;
      // The bit pattern is copied, not converted, so the double comes back exactly as it was.
      std::memcpy(&bits, &k.d, 8);
      w.I64(bits);
    } else w.Str(k.s);
  }
  w.U32(static_cast<uint32_t>(c.shapes.size()));
  for (const auto& s : c.shapes) {
    w.U8(s.isArray);
    w.U32(s.count);
    w.U32(s.elemInit);
    w.Words(s.fieldInit);
  }
  w.U32(static_cast<uint32_t>(c.procs.size()));
  for (const auto& p : c.procs) {
    w.Str(p.name);
    w.Bytes(p.params);
    w.U8(p.result);
    w.U32(p.nlocals);
    w.U32(p.maxStack);
    w.Words(p.localInit);
    w.Words(p.code);
  }
  w.U32(static_cast<uint32_t>(c.imports.size()));
  for (const auto& i : c.imports) {
    w.Str(i.name);
    w.Str(i.dll);
    w.Bytes(i.params);
    w.U8(i.result);
  }
  w.U32(static_cast<uint32_t>(c.members.size()));
  for (const auto& m : c.members) {
    w.Str(m.className);
    w.Str(m.member);
    w.U8(m.kind);
    w.U8(m.nargs);
    w.U8(m.hasResult);
  }
  w.Words(c.globalInit);
  w.U32(static_cast<uint32_t>(c.globalValues.size()));
  for (const auto& g : c.globalValues) {
    w.U32(g.global);
    w.U32(g.constant);
    w.Words(g.path);
  }
  // Out returns a reference, so without the move the whole buffer would be copied.
  return std::move(w.Out());
}

TScriptCode LoadScriptCode(const std::string& bytes) {
  TReader r(bytes);
  // The size is tested first so that very short input gets this message rather than "truncated".
  // Raw also steps over the magic bytes.
  if (bytes.size() < sizeof kCodeMagic || std::memcmp(r.Raw(sizeof kCodeMagic), kCodeMagic, sizeof kCodeMagic) != 0)
    throw Exception("The compiled script code is not in a known format");
  const uint32_t version = r.U32();
  if (version < 1 || version > kCodeVersion)
    throw Exception(Format("The compiled script code has version %u; this runtime reads version %u", version, kCodeVersion));
  TScriptCode c;
  c.constants.resize(r.Count(2));
  for (auto& k : c.constants) {
    uint8_t kind = r.U8();
    if (kind == TConstant::kInt) k.i = r.I64();
    else if (kind == TConstant::kDbl) {
      int64_t bits = r.I64();
      std::memcpy(&k.d, &bits, 8);
    } else if (kind == TConstant::kStr) k.s = r.Str();
    else TReader::Damaged("constant kind");
    k.kind = static_cast<TConstant::TKind>(kind);
  }
  // 13 is the size of the smallest shape: one flag byte, two words and the count of an empty field
  // list.
  c.shapes.resize(r.Count(13));
  for (auto& s : c.shapes) {
    s.isArray = r.U8() != 0;
    s.count = r.U32();
    s.elemInit = r.U32();
    s.fieldInit = r.Words();
  }
  c.procs.resize(r.Count(22));
  for (auto& p : c.procs) {
    p.name = r.Str();
    p.params = r.Bytes();
    p.result = r.U8();
    p.nlocals = r.U32();
    p.maxStack = r.U32();
    p.localInit = r.Words();
    p.code = r.Words();
  }
  c.imports.resize(r.Count(13));
  for (auto& i : c.imports) {
    i.name = r.Str();
    i.dll = r.Str();
    i.params = r.Bytes();
    i.result = r.U8();
  }
  c.members.resize(r.Count(11));
  for (auto& m : c.members) {
    m.className = r.Str();
    m.member = r.Str();
    m.kind = r.U8();
    m.nargs = r.U8();
    m.hasResult = r.U8() != 0;
  }
  c.globalInit = r.Words();
  // Version 1 has no initial values for globals, and version 2 has them without a path. An entry
  // read from version 2 keeps an empty path, which addresses the global itself and not an element
  // in it.
  if (version >= 2) {
    c.globalValues.resize(r.Count(version >= 3 ? 12 : 8));
    for (auto& g : c.globalValues) {
      g.global = r.U32();
      g.constant = r.U32();
      if (version >= 3) {
        g.path = r.Words();
        if (g.path.size() > kMaxGlobalValuePath) TReader::Damaged("global value path");
      }
    }
  }
  // Leftover bytes mean the fields were not read as they were written, so the result is refused
  // even though each read succeeded.
  if (!r.AtEnd()) TReader::Damaged("data after the end");
  ValidateScriptCode(c);
  return c;
}

}  // namespace orvo::pascal
