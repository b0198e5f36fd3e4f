// The boundary self-crossing test: crossings found and placed, touching rings passed,
// the size range, the budget, and far-away coordinates.
#include "engine/curves/boundary_crossing.h"

#include <gtest/gtest.h>

#include <vector>

namespace quodra::engine {
namespace {

using geom::Vec2;

std::string outcome(const std::vector<Vec2>& ring, std::uint64_t budget = CROSSING_CHECK_BUDGET) {
  auto r = check_boundary_self_crossing(doc::Handle{0x2A}, ring, budget);
  return r ? std::string("passes") : r.error().text();
}

TEST(BoundaryCrossing, FindsProperCrossingsOnly) {
  EXPECT_EQ(outcome({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), "passes");
  EXPECT_EQ(outcome({{0, 0}, {2, 2}, {2, 0}, {0, 2}}),
            "The boundary crosses itself near (1.000, 1.000) (object 2A): redraw it so its sides don't cross.");
  // Touching itself at a vertex of non-adjacent sides is no crossing.
  EXPECT_EQ(outcome({{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}), "passes");
  // Far from the origin: tested relative to the first point, reported where it is.
  const double f = 1e6;
  EXPECT_EQ(outcome({{f, f}, {f + 2, f + 2}, {f + 2, f}, {f, f + 2}}),
            "The boundary crosses itself near (1000001.000, 1000001.000) (object 2A): redraw it so its sides don't "
            "cross.");
}

TEST(BoundaryCrossing, SizeRangeAndBudget) {
  std::uint64_t budget = 0;
  EXPECT_TRUE(check_boundary_self_crossing(doc::Handle{1}, std::vector<Vec2>{{0, 0}, {1, 1}, {1, 0}}, budget));
  std::vector<Vec2> huge(2001, Vec2{0, 0});
  EXPECT_TRUE(check_boundary_self_crossing(doc::Handle{1}, huge, budget));
  const std::string too_many =
      "The boundaries have too many sides to check that none crosses itself: select fewer at a time.";
  EXPECT_EQ(outcome({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0), too_many);
  EXPECT_EQ(outcome({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 100), "passes");
}

}  // namespace
}  // namespace quodra::engine
