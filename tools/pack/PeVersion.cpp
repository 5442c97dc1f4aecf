/*
 * Follows a PE image held in memory from its DOS header to the fixed version block, and gives up
 * with nullopt at the first step that does not fit. TImage does the bounds-checked little-endian
 * reads. FileOffset maps addresses through the section table, so that table is loaded before the
 * resource tree is walked.
 */
#include "PeVersion.h"

#include <vector>

namespace orvo::pack {
namespace {

class TImage {
public:
  explicit TImage(const std::string& s) : s_(s) {}
  // Comparing n with the bytes left after at, once at is known to be in range, avoids the wrap
  // that at + n could have.
  bool Has(uint64_t at, uint64_t n) const { return at <= s_.size() && n <= s_.size() - at; }
  // The casts to uint8_t keep a byte such as 0x90 from being sign-extended over its neighbour.
  uint32_t U16(uint64_t at) const { return Has(at, 2) ? uint8_t(s_[at]) | uint8_t(s_[at + 1]) << 8 : 0; }
  uint32_t U32(uint64_t at) const { return Has(at, 4) ? U16(at) | U16(at + 2) << 16 : 0; }

private:
  const std::string& s_;
};

struct TSection {
  uint32_t va, size, raw, rawSize;
};

// File offset of an RVA, or 0 when no section holds it.
uint64_t FileOffset(const std::vector<TSection>& sections, uint32_t rva) {
  for (const auto& s : sections) {
    uint32_t extent = s.size > s.rawSize ? s.size : s.rawSize;
    // With va 0x1000 and raw 0x400, RVA 0x1010 gives 0x410. An address past rawSize has no bytes
    // in the file.
    if (rva >= s.va && rva - s.va < extent && rva - s.va < s.rawSize) return uint64_t(s.raw) + (rva - s.va);
  }
  return 0;
}

}  // namespace

std::optional<TPeFileVersion> ReadPeFileVersion(const std::string& bytes) {
  TImage img(bytes);
  if (!img.Has(0, 64) || bytes[0] != 'M' || bytes[1] != 'Z') return std::nullopt;
  const uint64_t pe = img.U32(0x3C);
  if (!img.Has(pe, 24) || img.U32(pe) != 0x00004550) return std::nullopt;  // "PE\0\0"
  const uint32_t numSections = img.U16(pe + 6);
  const uint32_t optSize = img.U16(pe + 20);
  const uint64_t opt = pe + 24;
  const uint32_t magic = img.U16(opt);
  // The data directories start at 112 in a PE32+ header, else at 96. The resource directory is the
  // third, hence the room for three.
  const uint64_t dirs = opt + (magic == 0x20B ? 112 : 96);
  if (dirs + 8 * 3 > opt + optSize) return std::nullopt;
  const uint32_t resRva = img.U32(dirs + 8 * 2);
  std::vector<TSection> sections;
  for (uint32_t i = 0; i < numSections && i < 96; ++i) {
    uint64_t sh = opt + optSize + 40ull * i;
    if (!img.Has(sh, 40)) return std::nullopt;
    sections.push_back({img.U32(sh + 12), img.U32(sh + 8), img.U32(sh + 20), img.U32(sh + 16)});
  }
  const uint64_t root = FileOffset(sections, resRva);
  if (!root) return std::nullopt;
  // Finds the entry with `id` (or the first entry when id is 0) of a resource directory.
  auto entry = [&](uint64_t dir, uint32_t id, bool first) -> std::optional<uint32_t> {
    if (!img.Has(dir, 16)) return std::nullopt;
    uint32_t n = img.U16(dir + 12) + img.U16(dir + 14);
    for (uint32_t i = 0; i < n && i < 4096; ++i) {
      uint64_t e = dir + 16 + 8ull * i;
      if (!img.Has(e, 8)) return std::nullopt;
      if (first || img.U32(e) == id) return img.U32(e + 4);
    }
    return std::nullopt;
  };
  auto subdir = [&](std::optional<uint32_t> v) -> uint64_t {
    // The top bit marks a subdirectory and the rest counts from the resource root: 0x80000018 is
    // root + 0x18.
    return v && (*v & 0x80000000u) ? root + (*v & 0x7FFFFFFFu) : 0;
  };
  uint64_t types = subdir(entry(root, 16, false));  // RT_VERSION
  if (!types) return std::nullopt;
  uint64_t langs = subdir(entry(types, 0, true));
  if (!langs) return std::nullopt;
  auto leaf = entry(langs, 0, true);
  if (!leaf || (*leaf & 0x80000000u)) return std::nullopt;
  const uint64_t dataEntry = root + *leaf;
  // Unlike the offsets inside the tree, this is an RVA and needs the section table.
  const uint64_t data = FileOffset(sections, img.U32(dataEntry));
  const uint32_t size = img.U32(dataEntry + 4);
  if (!data || !img.Has(data, size)) return std::nullopt;
  // VS_FIXEDFILEINFO: signature 0xFEEF04BD, struct version, then the file version.
  for (uint64_t at = data; at + 52 <= data + size; at += 4) {
    if (img.U32(at) == 0xFEEF04BDu) return TPeFileVersion{img.U32(at + 8), img.U32(at + 12)};
  }
  return std::nullopt;
}

}  // namespace orvo::pack
