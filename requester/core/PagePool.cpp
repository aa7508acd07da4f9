#include "requester/core/PagePool.h"

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace reqcore {

namespace {

constexpr size_t ChunkBytes = size_t{2} << 20;
constexpr size_t BlockBytes = PageSize + 64;  // a page and its owners' count, in whole cache lines

class Pool {
 public:
  void* Take() {
    std::lock_guard guard(mutex_);
    if (free_.empty()) Grow();
    void* block = free_.back();
    free_.pop_back();
    return block;
  }

  void Give(void* block) {
    std::lock_guard guard(mutex_);
    free_.push_back(block);
  }

 private:
  void Grow() {
    auto* chunk = static_cast<std::byte*>(::operator new(ChunkBytes, std::align_val_t{ChunkBytes}));
#ifdef MADV_HUGEPAGE
    ::madvise(chunk, ChunkBytes, MADV_HUGEPAGE);
#endif
    for (size_t block = ChunkBytes / BlockBytes; block-- > 0;)
      free_.push_back(chunk + block * BlockBytes);  // the chunk's first block is taken first
  }

  std::mutex mutex_;
  std::vector<void*> free_;
};

// Never destroyed: pages held by other static objects may be freed after it would be.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

template <typename T>
struct PoolAllocator {
  using value_type = T;

  PoolAllocator() = default;
  template <typename U>
  PoolAllocator(const PoolAllocator<U>&) {}

  T* allocate(size_t n) {
    if (n * sizeof(T) > BlockBytes) return static_cast<T*>(::operator new(n * sizeof(T)));
    return static_cast<T*>(ThePool().Take());
  }
  void deallocate(T* p, size_t n) {
    if (n * sizeof(T) > BlockBytes)
      ::operator delete(p);
    else
      ThePool().Give(p);
  }
  template <typename U>
  bool operator==(const PoolAllocator<U>&) const {
    return true;
  }
};

}  // namespace

std::shared_ptr<PageBuffer> NewPageBuffer() {
  return std::allocate_shared_for_overwrite<PageBuffer>(PoolAllocator<PageBuffer>{});
}

}  // namespace reqcore
