// The list steps of the hatch trim where their edge cases show: clipping the cutting
// edges, midpoints that must not overflow, and nesting depths.
#include "engine/hatches/hatch_trim_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quodra::engine {
namespace {

using geom::LineGeom;
using geom::Segment;
using geom::Vec2;

TEST(HatchTrimHelpers, CuttingEdgesNearTheBox) {
  const geom::Extents box{{0, 0}, {10, 10}};
  const double nan = std::nan("");
  // `what` names the row in a failure message; `kept` is the one expected edge, or nothing when
  // the edge must be dropped.
  struct Case {
    const char* what;
    Segment edge;
    std::optional<Segment> kept;
  };
  const Case cases[] = {
      {"a line inside", LineGeom{{1, 2}, {3, 4}}, LineGeom{{1, 2}, {3, 4}}},
      {"a line across", LineGeom{{-5, 5}, {15, 5}}, LineGeom{{0, 5}, {10, 5}}},
      {"a line touching a corner", LineGeom{{10, 10}, {20, 20}}, std::nullopt},
      {"a vertical line beside it", LineGeom{{11, 0}, {11, 10}}, std::nullopt},
      {"a line with a NaN end", LineGeom{{nan, 0}, {5, 5}}, std::nullopt},
      {"an arc reaching in stays whole", geom::ArcSegment{{{12, 5}, 3, 1, 5}, false},
       geom::ArcSegment{{{12, 5}, 3, 1, 5}, false}},
      {"an arc of radius 0", geom::ArcSegment{{{5, 5}, 0, 0, 1}, true}, std::nullopt},
      {"an arc with a NaN centre", geom::ArcSegment{{{nan, 5}, 2, 0, 1}, true}, std::nullopt},
      {"an arc far away", geom::ArcSegment{{{100, 100}, 5, 0, 6}, true}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Each edge goes in alone as a span of one, so the result size, 0 or 1, tells a dropped edge
    // from a kept one.
    const std::vector<Segment> got = edges_clipped_to_box(std::span(&c.edge, 1), box);
    // This has to be an ASSERT: it leaves the test on a wrong size, before got[0] could be read
    // from an empty list.
    ASSERT_EQ(got.size(), c.kept ? 1u : 0u) << c.what;
    if (c.kept) {
      EXPECT_EQ(got[0], *c.kept) << c.what;
    }
  }
}

TEST(HatchTrimHelpers, MidpointsAndNestingDepths) {
  // Twice this value is beyond the largest double, so a midpoint taken as (a + b) / 2 would give
  // infinity for x, where the result must be exactly big.
  const double big = std::numeric_limits<double>::max() * 0.75;
  const std::optional<Segment> pieces[] = {
      LineGeom{{big, -big}, {big, big}},
      geom::ArcSegment{{{0, 0}, 2, 0, 0}, true},  // a full circle: opposite its start
      std::nullopt,
  };
  const std::vector<Vec2> mids = piece_midpoints(pieces);
  EXPECT_EQ(mids[0].x, big);
  EXPECT_EQ(mids[0].y, 0);
  // Equal start and end angles stand for a full turn, so the middle lies at angle π, at (-2, 0).
  // Sine and cosine round there, hence the tolerance.
  EXPECT_NEAR(mids[1].x, -2, 1e-12);
  EXPECT_NEAR(mids[1].y, 0, 1e-12);
  EXPECT_EQ(mids[2], (Vec2{0, 0}));

  auto square = [](double lo, double hi) { return boxed_polygon({{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}}); };
  // Three squares nest inside each other and the fourth stands apart. Sample k lies in square k,
  // as a = 0 requires.
  const std::vector<BoxedPolygon> loops{square(0, 10), square(2, 8), square(4, 6), square(20, 30)};
  const Vec2 samples[] = {{1, 5}, {3, 5}, {5, 5}, {25, 25}};
  // (5, 5) lies in squares 0, 1 and 2; its own square 2 does not count, which leaves 2. (1, 5)
  // lies only in its own square, so its depth is 0.
  EXPECT_EQ(loop_nesting_depths(samples, 0, loops), (std::vector<std::size_t>{0, 1, 2, 0}));
  EXPECT_EQ(points_within_nesting_depth(samples, 0, loops, 0), (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(points_within_nesting_depth(samples, 0, loops, 1), (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(points_within_nesting_depth(samples, 0, loops, std::nullopt), (std::vector<bool>(4, true)));
  // Samples of a later range of loops skip their own polygon, not the first ones.
  EXPECT_EQ(loop_nesting_depths(std::span(samples + 1, 2), 1, loops), (std::vector<std::size_t>{1, 2}));
}

}  // namespace
}  // namespace quodra::engine
