#include "dock/split_intersections.h"

#include <gtest/gtest.h>

namespace quodra::dock {
namespace {

TEST(SplitIntersections, WhereDividersOfTheOtherAxisMeet) {
  // Side-by-side panes, the right one split top and bottom: the dividers touch.
  const ScreenRect divider{498, 0, 502, 600};
  const ScreenRect split{0, 0, 1000, 600};
  const std::vector<SplitHandle> below = {
      {{1}, {502, 298, 1000, 302}, SplitAxis::Vertical},
      {{1, 0}, {700, 0, 704, 298}, SplitAxis::Horizontal},  // the same axis: never
      {{0}, {0, 400, 490, 404}, SplitAxis::Vertical},         // more than a point away
  };
  const auto found = split_intersections(divider, SplitAxis::Horizontal, split, below, 4);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].other, (NodePath{1}));
  EXPECT_EQ(found[0].square, (ScreenRect{494, 294, 506, 306}));  // 12 by 12 where they meet
  // Cut to the split's rectangle at its edge; a wide gap makes a larger square.
  const std::vector<SplitHandle> top = {{{1}, {502, -2, 1000, 2}, SplitAxis::Vertical}};
  EXPECT_EQ(split_intersections(divider, SplitAxis::Horizontal, split, top, 4)[0].square, (ScreenRect{494, 0, 506, 6}));
  EXPECT_FLOAT_EQ(split_intersections(divider, SplitAxis::Horizontal, split, below, 10)[0].square.width(), 30);
}

}  // namespace
}  // namespace quodra::dock
