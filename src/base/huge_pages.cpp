// madvise(MADV_HUGEPAGE) on the aligned interior of a buffer.
#include "base/huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quodra::base {

void advise_huge_pages(void* p, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
  if (size < 2 * kHuge) return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + size) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)p;
  (void)size;
#endif
}

const char* drop_pages_behind(const char* from, const char* to) {
#if defined(__linux__) && defined(MADV_DONTNEED)
  constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
  static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
  const auto huge_begin = (reinterpret_cast<std::uintptr_t>(from) + kHuge - 1) & ~(kHuge - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(to) & ~(kHuge - 1);
  if (end <= huge_begin) return from;
  // A buffer rarely starts on a 2 MiB boundary: the small pages before its first whole
  // huge page go too, or they would stay for as long as the buffer does.
  const auto begin = (reinterpret_cast<std::uintptr_t>(from) + page - 1) & ~(page - 1);
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
  return reinterpret_cast<const char*>(end);
#else
  (void)to;
  return from;
#endif
}

}  // namespace quodra::base
