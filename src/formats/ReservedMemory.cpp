/*
 * Hands out memory ranges through a replaceable provider function, which ReserveMemory looks up at
 * each call. The default provider maps inaccessible pages and opens them on Commit where mmap
 * exists, and otherwise allocates one block whose Commit only checks bounds. The returned object
 * owns its range and releases it on destruction.
 */
#include "formats/ReservedMemory.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>
#define ORVO_HAVE_MMAP 1
#endif

namespace orvo {
namespace {

#if ORVO_HAVE_MMAP
// Reserved with PROT_NONE; committing flips whole pages to read-write.
class TMappedMemory : public TReservedMemory {
public:
  explicit TMappedMemory(size_t size) : size_(size) {
    void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    base_ = static_cast<uint8_t*>(p);
  }
  ~TMappedMemory() override { munmap(base_, size_); }
  uint8_t* Base() override { return base_; }
  bool Commit(size_t offset, size_t count) override {
    if (count == 0) return true;
    // Written as a subtraction so that a huge count cannot wrap around and pass the test.
    if (offset > size_ || count > size_ - offset) return false;
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t start = offset / page * page;
    // Protection works on whole pages, so the start rounds down and the end up: with 4096-byte
    // pages, offset 5000 and count 100 open bytes 4096 to 8191.
    size_t end = (offset + count + page - 1) / page * page;
    if (end > size_) end = size_;
    return mprotect(base_ + start, end - start, PROT_READ | PROT_WRITE) == 0;
  }

private:
  uint8_t* base_ = nullptr;
  size_t size_;
};
#endif

// Without address-space reservation: one plain block of the whole size, its
// pages left to the system's lazy allocation.
class TArenaMemory : public TReservedMemory {
public:
  explicit TArenaMemory(size_t size) : block_(static_cast<uint8_t*>(std::malloc(size))), size_(size) {
    if (!block_) throw std::bad_alloc();
  }
  ~TArenaMemory() override { std::free(block_); }
  uint8_t* Base() override { return block_; }
  bool Commit(size_t offset, size_t count) override { return offset <= size_ && count <= size_ - offset; }

private:
  uint8_t* block_;
  size_t size_;
};

std::unique_ptr<TReservedMemory> DefaultProvider(size_t size) {
#if ORVO_HAVE_MMAP
  return std::make_unique<TMappedMemory>(size);
#else
  return std::make_unique<TArenaMemory>(size);
#endif
}

// Atomic, so a provider can be swapped while another thread reserves memory; existing ranges keep
// their own class.
std::atomic<TReservedMemoryProvider> gProvider{&DefaultProvider};

}  // namespace

std::unique_ptr<TReservedMemory> ReserveMemory(size_t size) { return gProvider.load()(size); }

void SetReservedMemoryProvider(TReservedMemoryProvider provider) {
  // A null provider restores the default, so gProvider is never null.
  gProvider.store(provider ? provider : &DefaultProvider);
}

}  // namespace orvo
