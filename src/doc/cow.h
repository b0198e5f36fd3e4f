// The one copy-on-write step behind every door of the document store (chunks, shards,
// blocks, drawing objects, drawings).
#pragma once

#include <atomic>
#include <memory>

namespace quodra::doc {

/// Write access through a shared holder: in place when this holder's reference is the
/// only one, otherwise a private copy replaces the reference. use_count() is a relaxed
/// load; when it reads 1 no other holder exists and none can appear (a copy needs a
/// reference to copy from), and the acquire fence orders our writes after every other
/// thread's release of its reference. Every record behind such a holder is created
/// non-const (make_shared<T>), so writing through the cast is sound.
template <class T>
T& cow_make_mut(std::shared_ptr<const T>& holder) {
  if (holder.use_count() == 1)
    std::atomic_thread_fence(std::memory_order_acquire);
  else
    holder = std::make_shared<T>(*holder);
  return const_cast<T&>(*holder);
}

}  // namespace quodra::doc
