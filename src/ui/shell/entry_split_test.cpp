/*
 * Checks that both splitting helpers lose no entry and keep the input's order on each side,
 * whether the key is a command id, a number or a text.
 */
#include "ui/shell/entry_split.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

namespace quodra::ui {
namespace {

TEST(EntrySplit, DisplayTogglesByExactId) {
  using Toggle = std::tuple<std::string, int>;
  // Ids match by exact case, so "LWDISPLAY" belongs with the others although "lwdisplay" is a
  // display toggle.
  auto [display, other] = split_display_toggles(std::vector<Toggle>{
      {"ortho", 1}, {"lwdisplay", 2}, {"LWDISPLAY", 3}, {"qpmode", 4}, {"snap", 5}, {"transparencydisplay", 6}});
  EXPECT_EQ(display, (std::vector<Toggle>{{"lwdisplay", 2}, {"qpmode", 4}, {"transparencydisplay", 6}}));
  EXPECT_EQ(other, (std::vector<Toggle>{{"ortho", 1}, {"LWDISPLAY", 3}, {"snap", 5}}));
}

TEST(EntrySplit, KeyedEntriesKeepTheirOrder) {
  // Keyed by the first field (an id with its payload) and by the third.
  using ById = std::pair<std::uint64_t, std::string>;
  const auto id_of = [](const ById& e) { return e.first; };
  // The key may have another type than the entries' ids: here an unsigned 7 is compared with
  // 64-bit ids.
  auto [seven, rest] = partition_keyed_entries(std::vector<ById>{{7, "a"}, {2, "b"}, {7, "c"}}, 7u, id_of);
  EXPECT_EQ(seven, (std::vector<ById>{{7, "a"}, {7, "c"}}));
  EXPECT_EQ(rest, (std::vector<ById>{{2, "b"}}));
  // A key that no entry has gives an empty first list and the whole input, unchanged, as the
  // second.
  const auto none = partition_keyed_entries(std::vector<ById>{{1, "a"}, {2, "b"}}, 9u, id_of);
  EXPECT_TRUE(none.first.empty());
  EXPECT_EQ(none.second, (std::vector<ById>{{1, "a"}, {2, "b"}}));
  EXPECT_EQ(partition_keyed_entries(std::vector<ById>{}, 1u, id_of), (std::pair<std::vector<ById>, std::vector<ById>>{}));

  using Third = std::tuple<int, std::string, std::string>;
  // The key function picks the field, here the third; entries 1 and 3 share "doc1".
  const auto [kept, others] = partition_keyed_entries(
      std::vector<Third>{{1, "x", "doc1"}, {2, "y", "doc2"}, {3, "z", "doc1"}}, std::string("doc1"),
      [](const Third& e) { return std::get<2>(e); });
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_EQ(std::get<0>(kept[1]), 3);
  EXPECT_EQ(std::get<0>(others[0]), 2);
}

}  // namespace
}  // namespace quodra::ui
