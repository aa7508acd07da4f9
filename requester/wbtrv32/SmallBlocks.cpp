// The DLL's operator new and delete: a freed block of up to 8 KiB is kept in a list of its size for the next block
// of that size, since a call makes hundreds of small blocks (and a commit a few of some KiB) and the system's heap
// under Wine costs several times a kept block's reuse. Larger blocks, and those past what a list keeps, go back to
// malloc. The lists are emptied as the DLL unloads.
#include "rtl/WinApi.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr size_t Step = 16;  // the sizes kept up to SmallLimit, apart, and the header before each block
constexpr size_t SmallClasses = 32;
constexpr size_t SmallLimit = SmallClasses * Step;
constexpr size_t LargeStep = 256;  // the larger sizes kept, apart
constexpr size_t Classes = SmallClasses + 30;
constexpr size_t KeptBytes = size_t{64} << 10;  // a list's bound

struct FreeBlock {
  FreeBlock* next;
};

// Constant-initialised: operator new runs before the DLL's static objects are made. The lock is held for a few
// instructions: a thread that finds it taken gives way (Wine's own locks cost more than the heap they would save).
struct Lists {
  std::atomic<bool> busy;
  bool closed;  // the DLL unloads: every block goes back to malloc
  FreeBlock* head[Classes + 1];
  size_t count[Classes + 1];

  void Lock() {
    while (busy.exchange(true, std::memory_order_acquire)) SwitchToThread();
  }
  void Unlock() { busy.store(false, std::memory_order_release); }
};
constinit Lists lists{false, false, {}, {}};

// The bytes of a block of a list.
constexpr size_t BytesOf(size_t sizeClass) {
  return sizeClass <= SmallClasses ? sizeClass * Step : SmallLimit + (sizeClass - SmallClasses) * LargeStep;
}
static_assert(BytesOf(Classes) == size_t{8} << 10);

// The list a size is kept in; 0 for a size too large to keep.
size_t ClassOf(size_t size) {
  if (size <= SmallLimit) return size == 0 ? 1 : (size + Step - 1) / Step;
  if (size > BytesOf(Classes)) return 0;
  return SmallClasses + (size - SmallLimit + LargeStep - 1) / LargeStep;
}

FreeBlock* TakeKept(size_t sizeClass) {
  lists.Lock();
  FreeBlock* block = lists.head[sizeClass];
  if (block) {
    lists.head[sizeClass] = block->next;
    --lists.count[sizeClass];
  }
  lists.Unlock();
  return block;
}

bool Keep(size_t sizeClass, void* bytes) {
  lists.Lock();
  const bool kept = !lists.closed && lists.count[sizeClass] * BytesOf(sizeClass) < KeptBytes;
  if (kept) {
    auto* block = static_cast<FreeBlock*>(bytes);
    block->next = lists.head[sizeClass];
    lists.head[sizeClass] = block;
    ++lists.count[sizeClass];
  }
  lists.Unlock();
  return kept;
}

// A block of size bytes after a header naming its list; nullptr when there is no memory.
void* Take(size_t size) {
  const size_t sizeClass = ClassOf(size);
  if (sizeClass != 0)
    if (FreeBlock* block = TakeKept(sizeClass)) return block;
  const size_t bytes = sizeClass != 0 ? BytesOf(sizeClass) : size;
  if (bytes > SIZE_MAX - Step) return nullptr;
  auto* header = static_cast<unsigned char*>(std::malloc(Step + bytes));
  if (!header) return nullptr;
  *reinterpret_cast<size_t*>(header) = sizeClass;
  return header + Step;
}

void Give(void* bytes) {
  if (!bytes) return;
  unsigned char* header = static_cast<unsigned char*>(bytes) - Step;
  const size_t sizeClass = *reinterpret_cast<const size_t*>(header);
  if (sizeClass == 0 || !Keep(sizeClass, bytes)) std::free(header);
}

void* TakeOrThrow(size_t size) {
  for (;;) {
    if (void* bytes = Take(size)) return bytes;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

// Made after the lists (constant-initialised) and unmade as the DLL unloads.
struct EmptiedAtUnload {
  ~EmptiedAtUnload() {
    lists.Lock();
    lists.closed = true;
    for (size_t sizeClass = 1; sizeClass <= Classes; ++sizeClass) {
      for (FreeBlock* block = lists.head[sizeClass]; block;) {
        FreeBlock* next = block->next;
        std::free(reinterpret_cast<unsigned char*>(block) - Step);
        block = next;
      }
      lists.head[sizeClass] = nullptr;
      lists.count[sizeClass] = 0;
    }
    lists.Unlock();
  }
} emptiedAtUnload;

}  // namespace

void* operator new(size_t size) { return TakeOrThrow(size); }
void* operator new[](size_t size) { return TakeOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return TakeOrThrow(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* bytes) noexcept { Give(bytes); }
void operator delete[](void* bytes) noexcept { Give(bytes); }
void operator delete(void* bytes, size_t) noexcept { Give(bytes); }
void operator delete[](void* bytes, size_t) noexcept { Give(bytes); }
void operator delete(void* bytes, const std::nothrow_t&) noexcept { Give(bytes); }
void operator delete[](void* bytes, const std::nothrow_t&) noexcept { Give(bytes); }
