// Entity records in blocks of one size carved from 2 MiB slabs. A drawing holds its
// entities by the million, and the first write to each fresh 4 KiB page costs more than
// building the record on it: slabs the system can back with huge pages take a few
// hundred of those faults where the general heap takes tens of thousands. Freed blocks
// are used again and slabs are never given back, as the general heap mostly does too.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "doc/entity/record_pool.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace quodra::doc {

namespace {

constexpr std::size_t kSlab = std::size_t(2) << 20;
// A shared record is the entity after its reference counts (two 32-bit counts and a
// table pointer), in blocks of the entity's own alignment; anything larger goes to the
// general heap. A block sized any larger is memory every entity of a drawing carries for
// nothing.
constexpr std::size_t kStep = alignof(Entity) > 8 ? alignof(Entity) : 8;
constexpr std::size_t kBlock = (sizeof(Entity) + 16 + kStep - 1) / kStep * kStep;
// Blocks move between a thread's hand and the shared pool this many at a time.
constexpr std::size_t kBatch = 64;

struct FreeBlock {
  FreeBlock* next;
};

class BlockPool {
 public:
  // A list of blocks (a batch given back, or up to kBatch new ones); null when no
  // memory is left.
  FreeBlock* take(std::size_t& n) {
    std::lock_guard lock(m_);
    if (!free_.empty()) {
      // Whole lists are handed on as they came back: no walk through cold blocks while
      // other threads wait for the lock.
      auto [head, count] = free_.back();
      free_.pop_back();
      n = count;
      return head;
    }
    FreeBlock* head = nullptr;
    n = 0;
    while (n < kBatch) {
      if (end_ - cur_ < std::ptrdiff_t(kBlock) && !new_slab()) break;
      auto* b = reinterpret_cast<FreeBlock*>(cur_);
      cur_ += kBlock;
      b->next = head;
      head = b;
      ++n;
    }
    return head;
  }

  // A null-terminated list of n blocks.
  void give(FreeBlock* head, std::size_t n) {
    std::lock_guard lock(m_);
    free_.emplace_back(head, n);
  }

 private:
  bool new_slab() {
    // Twice the size, then trimmed to a slab on a 2 MiB boundary, where a huge page fits.
    void* p = mmap(nullptr, 2 * kSlab, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    const auto raw = reinterpret_cast<std::uintptr_t>(p);
    const auto start = (raw + kSlab - 1) & ~(kSlab - 1);
    if (start > raw) munmap(p, start - raw);
    if (const auto tail = raw + 2 * kSlab - (start + kSlab); tail > 0)
      munmap(reinterpret_cast<void*>(start + kSlab), tail);
#if defined(MADV_HUGEPAGE)
    madvise(reinterpret_cast<void*>(start), kSlab, MADV_HUGEPAGE);
#endif
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker scans only the heap, globals, stacks and thread storage; the
    // boxed parts of records living here (texts, vertices, hatch loops) would show as
    // lost without the slab counted among the places that hold pointers.
    __lsan_register_root_region(reinterpret_cast<void*>(start), kSlab);
#endif
    cur_ = reinterpret_cast<char*>(start);
    end_ = cur_ + kSlab;
    return true;
  }

  std::mutex m_;
  std::vector<std::pair<FreeBlock*, std::size_t>> free_;
  char* cur_ = nullptr;
  char* end_ = nullptr;
};

// Never destroyed: records may be released during the program's exit.
BlockPool& pool() {
  static BlockPool* p = new BlockPool;
  return *p;
}

// The blocks a thread has in hand; they go back to the pool when the thread ends.
struct ThreadBlocks {
  FreeBlock* head = nullptr;
  std::size_t n = 0;

  ~ThreadBlocks() {
    if (!head) return;
    pool().give(head, n);
    head = nullptr;
    n = 0;
  }

  void* take() {
    if (!head) head = pool().take(n);
    if (!head) throw std::bad_alloc();
    FreeBlock* b = head;
    head = b->next;
    --n;
    return b;
  }

  void put(void* p) {
    auto* b = static_cast<FreeBlock*>(p);
    b->next = head;
    head = b;
    if (++n < 2 * kBatch) return;
    // Too many in hand (this thread frees what others made): a batch goes back.
    FreeBlock* tail = head;
    for (std::size_t i = 1; i < kBatch; ++i) tail = tail->next;
    FreeBlock* rest = tail->next;
    tail->next = nullptr;
    pool().give(head, kBatch);
    head = rest;
    n -= kBatch;
  }
};

thread_local ThreadBlocks t_blocks;

template <class T>
struct RecordAllocator {
  using value_type = T;
  RecordAllocator() = default;
  template <class U>
  RecordAllocator(const RecordAllocator<U>&) {}

  static constexpr bool pooled = sizeof(T) <= kBlock && alignof(T) <= kStep;

  T* allocate(std::size_t n) {
    if (pooled && n == 1) return static_cast<T*>(t_blocks.take());
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) {
    if (pooled && n == 1) t_blocks.put(p);
    else ::operator delete(p);
  }
  template <class U>
  bool operator==(const RecordAllocator<U>&) const {
    return true;
  }
};

}  // namespace

std::size_t entity_record_block_bytes() { return kBlock; }

std::shared_ptr<Entity> new_entity_record(Entity e) {
  return std::allocate_shared<Entity>(RecordAllocator<Entity>(), std::move(e));
}

}  // namespace quodra::doc
