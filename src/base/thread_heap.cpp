#include "base/thread_heap.h"

#include <cstdlib>
#include <vector>

namespace quodra::base {

void prepare_thread_heap(std::size_t bytes) {
#ifdef __GLIBC__
  static thread_local bool prepared = false;
  if (prepared) return;
  prepared = true;
  // Below the least threshold above which glibc maps a block on its own, so each block
  // is taken from the thread's heap and grows it by its size in one call. Freed in
  // reverse, they merge back into the heap's top, whose room stays usable without
  // another call.
  constexpr std::size_t kStep = std::size_t(120) << 10;
  std::vector<void*> blocks;
  blocks.reserve(bytes / kStep);
  for (std::size_t i = 0; i < bytes / kStep; ++i)
    if (void* p = std::malloc(kStep)) blocks.push_back(p);
    else break;
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
#else
  (void)bytes;
#endif
}

}  // namespace quodra::base
