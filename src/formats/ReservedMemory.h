// A range of address space reserved at once and made usable piece by piece,
// front to back. The bzip2 decompressor carves its memory from one such range
// and recycles it on reset without giving it back. On Win32 the engine installs
// a VirtualAlloc reserve/commit provider; natively it is mmap(PROT_NONE) plus
// mprotect; elsewhere a plain block allocated on first commit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace orvo {

class TReservedMemory {
public:
  virtual ~TReservedMemory() = default;
  // Start of the range; valid as long as the object lives.
  virtual uint8_t* Base() = 0;
  // Makes [Base()+offset, Base()+offset+count) readable and writable (pages
  // already usable stay so); false when the system refuses.
  virtual bool Commit(size_t offset, size_t count) = 0;
};

// Reserves `size` bytes; raises std::bad_alloc when the system refuses.
using TReservedMemoryProvider = std::unique_ptr<TReservedMemory> (*)(size_t size);
std::unique_ptr<TReservedMemory> ReserveMemory(size_t size);
// Replaces the platform default (the Win32 layer installs VirtualAlloc).
void SetReservedMemoryProvider(TReservedMemoryProvider provider);

}  // namespace orvo
