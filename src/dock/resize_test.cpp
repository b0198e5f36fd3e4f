/*
 * Checks boundary moves and split sizes against worked numbers. The first test runs a table of
 * rows through resize_at_split and then asks split_delta_range for its limits directly; the second
 * covers the size kinds, clamped and refused lengths, and the recording of a size. Floats are
 * compared exactly, which works because the expected values are whole numbers or 0.25.
 */
#include "dock/resize.h"

#include <limits>

#include <gtest/gtest.h>

namespace quodra::dock {
namespace {

// Each item can give 80 and take 900, so at a boundary between two of them the giving side runs
// out first.
const std::vector<ResizeItem> THREE = {{100, 20, 1000}, {100, 20, 1000}, {100, 20, 1000}};

TEST(ResizeRow, MovesTheBoundaryWithinItsRange) {
  struct Case { std::vector<ResizeItem> items; std::size_t k; float delta; std::vector<float> want; };
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases = {
      {{}, 0, 10, {}},
      {THREE, 0, 500, {260, 20, 20}},    // the far side gives up item by item
      {THREE, 0, -500, {20, 180, 100}},  // only item 0 can shrink
      {THREE, 1, 30, {100, 130, 70}},
      {THREE, 2, 30, {100, 100, 100}},   // after the last item nothing moves
      {THREE, 0, NaN, {100, 100, 100}},
      {THREE, 0, std::numeric_limits<float>::infinity(), {100, 100, 100}},
      {{{50, 20, 100}, {10, 20, 100}, {100, 20, 100}}, 0, 40, {90, 10, 60}},  // below its minimum: passed over
      {{{150, 20, 100}, {50, 20, 100}}, 0, 30, {150, 50}},                    // above its maximum: no growth
  };
  // The boundary and delta are printed on failure to show which row of the table broke.
  for (const auto& c : cases) EXPECT_EQ(resize_at_split(c.items, c.k, c.delta), c.want) << c.k << " " << c.delta;
  EXPECT_EQ(split_delta_range({}, 0), (std::pair{0.0f, 0.0f}));
  // The lower end is a negated zero, which compares equal to 0.
  EXPECT_EQ(split_delta_range(THREE, 2), (std::pair{0.0f, 0.0f}));
  // Downwards item 0 gives its 80; upwards items 1 and 2 give 80 each.
  EXPECT_EQ(split_delta_range(THREE, 0), (std::pair{-80.0f, 160.0f}));
}

TEST(SplitSizeFor, Kinds) {
  EXPECT_EQ(split_size_for(SizeKind::Ratio, 25, 100), (SplitSize{SizeKind::Ratio, 0.25f}));
  EXPECT_EQ(split_size_for(SizeKind::FixedSecond, 25, 100), (SplitSize{SizeKind::FixedSecond, 75}));
  EXPECT_EQ(split_size_for(SizeKind::FixedFirst, -5, 100), (SplitSize{SizeKind::FixedFirst, 0}));
  // The -5 becomes 0 before the subtraction, so the second part gets the whole 100.
  EXPECT_EQ(split_size_for(SizeKind::FixedSecond, -5, 100), (SplitSize{SizeKind::FixedSecond, 100}));
  EXPECT_EQ(split_size_for(SizeKind::Ratio, 150, 100), (SplitSize{SizeKind::Ratio, 1}));
  EXPECT_FALSE(split_size_for(SizeKind::Ratio, 10, 0));
  EXPECT_FALSE(split_size_for(SizeKind::Ratio, std::numeric_limits<float>::quiet_NaN(), 100));
  std::vector<SplitSizeRecord> records;
  // A total of 0 yields no size, so the call appends nothing and reports nothing.
  record_split_size({1, 0}, SizeKind::Ratio, 10, 0, records);
  EXPECT_TRUE(records.empty());
  record_split_size({1, 0}, SizeKind::FixedFirst, 10, 40, records);
  EXPECT_EQ(records, (std::vector<SplitSizeRecord>{{{1, 0}, {SizeKind::FixedFirst, 10}}}));
}

}  // namespace
}  // namespace quodra::dock
