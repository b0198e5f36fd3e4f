/*
 * Cuts a span into 4 MiB slices and has parallel tasks ask the kernel to populate each one's pages
 * for writing.
 */
#include "dwg/codec/fresh_memory.h"

#include <sys/mman.h>

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstdint>

namespace quodra::dwg {

void populate_side_by_side(void* data, std::size_t bytes) {
  constexpr std::size_t kSlice = std::size_t(4) << 20;
  if (bytes < 2 * kSlice) return;
  const auto first = reinterpret_cast<std::uintptr_t>(data);
  // The start rounds up and the end down, since madvise needs an aligned start and the edge pages
  // may hold other data.
  const std::uintptr_t page = 4096, begin = (first + page - 1) & ~(page - 1), end = (first + bytes) & ~(page - 1);
  tbb::parallel_for(std::size_t(0), (end - begin + kSlice - 1) / kSlice, [&](std::size_t k) {
    const std::uintptr_t from = begin + k * kSlice, to = std::min<std::uintptr_t>(end, from + kSlice);
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
  });
}

}  // namespace quodra::dwg
