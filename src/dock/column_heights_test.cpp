/*
 * Checks the column split and the row shrink on small inputs whose results can be worked out by
 * hand. Exact comparison is used where the arithmetic comes out whole, and a tolerance where a
 * fraction such as 166 / 234 is involved.
 */
#include "dock/column_heights.h"

#include <vector>

#include <gtest/gtest.h>

namespace quodra::dock {
namespace {

constexpr float kTabBar = 26.0f;

GroupHeightInput open_group(float floor = 66.0f) { return {std::nullopt, std::nullopt, floor, false}; }
GroupHeightInput sized_group(float h, float floor = 66.0f) { return {h, std::nullopt, floor, false}; }

TEST(ColumnHeights, SharesTheColumn) {
  // The second group's saved 300 has no effect while it is minimized.
  std::vector<GroupHeightInput> minimized = {{std::nullopt, std::nullopt, 66, true}, {300.0f, std::nullopt, 66, true}};
  EXPECT_EQ(share_column_heights(minimized, kTabBar, 500), (std::vector<float>{kTabBar, kTabBar}));

  EXPECT_EQ(share_column_heights(std::vector{open_group()}, kTabBar, 500), (std::vector<float>{500}));

  std::vector<GroupHeightInput> two = {sized_group(300), open_group()};
  EXPECT_EQ(share_column_heights(two, kTabBar, 400), (std::vector<float>{300, 100}));
  // The filling group's floor is reserved first: 300 + 66 - 200 = 166 too many, all taken from the
  // sized group, which leaves 134.
  auto short_column = share_column_heights(two, kTabBar, 200);
  EXPECT_NEAR(short_column[0], 134.0f, 0.01f);
  EXPECT_EQ(short_column[1], 66.0f);
}

TEST(ColumnHeights, NearestGroupToTheFillGivesWayFirst) {
  // The values are preferred, minimum and fill, in that order.
  GroupHeightLimits fills{100, 50, 200};
  GroupHeightLimits plain{200, 80, 0};
  std::vector<GroupHeightInput> three = {{std::nullopt, fills, 66, false},
                                         {std::nullopt, plain, 66, false},
                                         {std::nullopt, plain, 66, false}};
  // The fill wish (200) counts in the demand: 100 points too many come off group 1 alone.
  EXPECT_EQ(share_column_heights(three, kTabBar, 500), (std::vector<float>{200, 100, 200}));
  // 200 too many: group 1 down to its hard floor (80), then group 2 gives the rest.
  EXPECT_EQ(share_column_heights(three, kTabBar, 400), (std::vector<float>{200, 80, 120}));
}

TEST(ColumnHeights, FillingFloorsThatDoNotFitKeepTheirFloors) {
  // The floor 300 exceeds the share 200 / 2 and is set aside, leaving -100; the other group then
  // falls back to its floor of 10.
  std::vector<GroupHeightInput> two = {open_group(300), open_group(10)};
  auto h = share_column_heights(two, kTabBar, 200);
  EXPECT_EQ(h, (std::vector<float>{300, 10}));
}

TEST(ColumnHeights, ShrinkLengthsTowardMinimums) {
  EXPECT_EQ(shrink_lengths_to_fit(std::vector<ShrinkItem>{{100, 30.0f}, {100, 30.0f}}, 120),
            (std::vector<float>{60, 60}));
  // Round one scales by 0.6 and stops the first item at 80; round two fits the second into the
  // remaining 40.
  auto h = shrink_lengths_to_fit(std::vector<ShrinkItem>{{100, 80.0f}, {100, 30.0f}}, 120);
  EXPECT_EQ(h[0], 80.0f);
  EXPECT_NEAR(h[1], 40.0f, 0.01f);
  // Items without a minimum never shrink.
  EXPECT_EQ(shrink_lengths_to_fit(std::vector<ShrinkItem>{{100, std::nullopt}}, 50), (std::vector<float>{100}));
}

}  // namespace
}  // namespace quodra::dock
