/*
 * Checks the handle lookup on small literal lists: the grouping and order of the answers, handles
 * that are absent, and when the cached index is kept or rebuilt.
 */
#include <gtest/gtest.h>

#include "ui/canvas/handle_positions.h"

namespace quodra::ui {
namespace {

using Positions = std::vector<std::uint64_t>;

TEST(HandlePositions, GroupsByQueryInAscendingPositions) {
  HandlePositionCache cache;
  const std::vector<std::uint64_t> records{7, 1, 5, 9, 5, 3, 8, 2, 1, 5};
  const std::vector<std::uint64_t> query{5, 42, 1, 5};
  // Handle 5 sits at 2, 4 and 9, handle 1 at 1 and 8, and 42 nowhere, so 42 adds nothing and the
  // second 5 repeats its three positions.
  EXPECT_EQ(handle_position_lookup(cache, 1, records, query), (Positions{2, 4, 9, 1, 8, 2, 4, 9}));
  EXPECT_EQ(handle_position_lookup(cache, 1, records, std::vector<std::uint64_t>{}), Positions{});
  const std::vector<std::uint64_t> one{0x1F};
  HandlePositionCache single;
  EXPECT_EQ(handle_position_lookup(single, 0, one, one), Positions{0});
  EXPECT_EQ(handle_position_lookup(single, 0, one, std::vector<std::uint64_t>{0x20}), Positions{});
}

TEST(HandlePositions, ANewKeyRebuildsTheIndexOfAListOfTheSameLength) {
  HandlePositionCache cache;
  const std::vector<std::uint64_t> query{4};
  EXPECT_EQ(handle_position_lookup(cache, 1, std::vector<std::uint64_t>{4, 6}, query), Positions{0});
  // The same key keeps the index it has; another key reads the list again.
  EXPECT_EQ(handle_position_lookup(cache, 1, std::vector<std::uint64_t>{6, 4}, query), Positions{0});
  // Only the key differs from the call before, and 4 is now found at position 1.
  EXPECT_EQ(handle_position_lookup(cache, 2, std::vector<std::uint64_t>{6, 4}, query), Positions{1});
}

}  // namespace
}  // namespace quodra::ui
