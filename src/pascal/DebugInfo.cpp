/*
 * Turns debug information into a byte string and back, and answers position queries on it. Saving
 * and loading walk the same order: magic, file name, globals, then for each procedure its lines
 * and locals, so a change to one side needs the same change to the other. Numbers are 32-bit
 * little-endian and strings carry a length in front. The loader rejects short, oversized or
 * leftover data by throwing.
 */
#include "pascal/DebugInfo.h"

#include "base/Exception.h"

namespace orvo::pascal {
namespace {

// Writes the lowest byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void PutStr(std::string& out, const std::string& s) {
  PutU32(out, static_cast<uint32_t>(s.size()));
  out += s;
}

struct TIn {
  const std::string& s;
  size_t pos = 0;
  [[noreturn]] static void Bad() { throw Exception("The script debug information is damaged"); }
  uint32_t U32() {
    if (s.size() - pos < 4) Bad();
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[pos + i])) << (8 * i);
    pos += 4;
    return v;
  }
  // Checks a count against the bytes left before anything is allocated for it. minBytes is the
  // smallest encoding of one item: with 40 bytes left and items of 12, a count of 4 is refused.
  uint32_t Count(size_t minBytes) {
    uint32_t n = U32();
    if (n > (s.size() - pos) / minBytes) Bad();
    return n;
  }
  std::string Str() {
    uint32_t n = Count(1);
    std::string r = s.substr(pos, n);
    pos += n;
    return r;
  }
};

void PutVar(std::string& out, const TDebugVar& v) {
  PutStr(out, v.name);
  PutStr(out, v.typeName);
  PutU32(out, static_cast<uint32_t>(v.fields.size()));
  for (const auto& f : v.fields) PutStr(out, f);
}
TDebugVar GetVar(TIn& in) {
  TDebugVar v;
  v.name = in.Str();
  v.typeName = in.Str();
  v.fields.resize(in.Count(4));
  for (auto& f : v.fields) f = in.Str();
  return v;
}

const char kMagic[] = "OrvoPSD1";

}  // namespace

// The last entry at or before pos wins, which needs the entries ascending: with entries at 0, 5
// and 9, position 7 gets the one at 5.
bool TDebugInfo::FindLine(uint32_t proc, uint32_t pos, uint32_t& line, uint32_t& col) const {
  if (proc >= procs.size()) return false;
  const TLineEntry* best = nullptr;
  for (const TLineEntry& e : procs[proc].lines)
    if (e.pos <= pos) best = &e;
  if (!best) return false;
  line = best->line;
  col = best->col & ~kLineContinues;
  return true;
}

bool TDebugInfo::IsLineStart(uint32_t proc, uint32_t pos) const {
  if (proc >= procs.size()) return false;
  for (const TLineEntry& e : procs[proc].lines)
    if (e.pos == pos && !(e.col & kLineContinues)) return true;
  return false;
}

std::string SaveDebugInfo(const TDebugInfo& info) {
  std::string out(kMagic, 8);
  PutStr(out, info.fileName);
  PutU32(out, static_cast<uint32_t>(info.globals.size()));
  for (const auto& g : info.globals) PutVar(out, g);
  PutU32(out, static_cast<uint32_t>(info.procs.size()));
  for (const auto& p : info.procs) {
    PutU32(out, static_cast<uint32_t>(p.lines.size()));
    for (const auto& l : p.lines) {
      PutU32(out, l.pos);
      PutU32(out, l.line);
      PutU32(out, l.col);
    }
    PutU32(out, static_cast<uint32_t>(p.locals.size()));
    for (const auto& v : p.locals) PutVar(out, v);
  }
  return out;
}

TDebugInfo LoadDebugInfo(const std::string& bytes) {
  if (bytes.size() < 8 || bytes.compare(0, 8, kMagic, 8) != 0) TIn::Bad();
  TIn in{bytes, 8};
  TDebugInfo info;
  info.fileName = in.Str();
  info.globals.resize(in.Count(12));
  for (auto& g : info.globals) g = GetVar(in);
  // A procedure takes at least 8 bytes, its two counts; a variable takes 12, two string lengths
  // and a field count.
  info.procs.resize(in.Count(8));
  for (auto& p : info.procs) {
    p.lines.resize(in.Count(12));
    for (auto& l : p.lines) {
      l.pos = in.U32();
      l.line = in.U32();
      l.col = in.U32();
    }
    p.locals.resize(in.Count(12));
    for (auto& v : p.locals) v = GetVar(in);
  }
  if (in.pos != bytes.size()) TIn::Bad();
  return info;
}

}  // namespace orvo::pascal
