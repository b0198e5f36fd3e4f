// Giving the memory of bytes read once back to the system, and nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "base/huge_pages.h"

namespace quodra::base {
namespace {

#if defined(__linux__)
// A buffer that starts a few small pages and a few bytes before a 2 MiB boundary, as a
// large allocation does: the pages wholly inside the range go, from the first whole small
// page on; the page holding bytes before the range, and all after its last whole huge
// page, keep their contents.
TEST(DropPagesBehind, GivesBackEveryWholePageFromTheStartButNotBeforeIt) {
  constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
  const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
  const std::size_t span = 8 * kHuge;
  void* map = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  const auto raw = reinterpret_cast<std::uintptr_t>(map);
  const std::uintptr_t boundary = ((raw + kHuge - 1) & ~(kHuge - 1)) + kHuge;
  char* const start = reinterpret_cast<char*>(boundary - 5 * page + 100);
  char* const stop = reinterpret_cast<char*>(boundary + 3 * kHuge + 12345);
  std::memset(map, 'x', span);

  // Nothing whole in the range yet: nothing changes.
  EXPECT_EQ(drop_pages_behind(start, reinterpret_cast<char*>(boundary + 7)), start);
  EXPECT_EQ(start[page], 'x');

  const char* end = drop_pages_behind(start, stop);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(end), boundary + 3 * kHuge);
  EXPECT_EQ(start[-1], 'x') << "the page shared with bytes before the range is kept";
  EXPECT_EQ(start[0], 'x');
  const char* first_whole = reinterpret_cast<const char*>((reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1));
  for (const char* p = first_whole; p < end; p += page) ASSERT_EQ(*p, 0) << "page at " << (p - start);
  EXPECT_EQ(end[0], 'x');
  EXPECT_EQ(stop[0], 'x');

  // Walking on from where it stopped, the next whole huge page goes.
  const char* next = drop_pages_behind(end, end + kHuge + 1);
  EXPECT_EQ(next, end + kHuge);
  EXPECT_EQ(end[kHuge - 1], 0);
  EXPECT_EQ(next[0], 'x');
  munmap(map, span);
}
#endif

}  // namespace
}  // namespace quodra::base
