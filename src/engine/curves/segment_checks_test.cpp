/*
 * Pins the limits and conventions of the segment checks with small figures whose answers can be
 * worked out by hand. Clockwise arcs appear beside lines because every check works on walk ends,
 * and a clockwise arc is walked from its end angle back to its start angle. The remaining cases
 * cover ties, a segment of no length, an empty vector list and an output list that already holds
 * something.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/curves/segment_checks.h"
#include "geom/types.h"

namespace quodra::engine {
namespace {

using geom::Vec2;

TEST(SegmentChecks, JoinMeasuresFromTheWalkStartToTheOtherWalkEnd) {
  const geom::Segment b = geom::LineGeom{{5, 5}, {1, 0}};
  EXPECT_TRUE(segments_join(geom::LineGeom{{1, 0.0000005}, {3, 3}}, b).joined);
  // The two starts lie 5e-7 and 2e-6 above b's end at (1, 0), on either side of the 1e-6 limit.
  // The distance is reported even when the segments do not join.
  const SegmentJoin apart = segments_join(geom::LineGeom{{1, 0.000002}, {3, 3}}, b);
  EXPECT_FALSE(apart.joined);
  EXPECT_NEAR(apart.distance, 0.000002, 1e-15);
  // A clockwise arc is walked from its end angle: it starts at (0, 1), not at (1, 0).
  const geom::Segment cw = geom::ArcSegment{{{0, 0}, 1, 0, geom::kPi / 2}, false};
  EXPECT_TRUE(segments_join(cw, geom::LineGeom{{4, 4}, {0, 1}}).joined);
  EXPECT_FALSE(segments_join(cw, geom::LineGeom{{4, 4}, {1, 0}}).joined);
}

TEST(SegmentChecks, NearerWalkEndCountsATieAsTheEnd) {
  const geom::Segment line = geom::LineGeom{{0, 0}, {4, 0}};
  struct Case {
    Vec2 point;
    bool nearer_end;
    double to_start;
  };
  // (2, 0) is 2 from both ends, so the tie rule decides. (1, 0) is 1 from the start and 3 from the
  // end. (3, 1) is about 3.16 from the start and 1.41 from the end.
  for (const Case& c : {Case{{2, 0}, true, 2}, Case{{1, 0}, false, 1}, Case{{3, 1}, true, std::hypot(3, 1)}}) {
    const NearerEnd r = point_nearer_walk_end(line, c.point);
    EXPECT_EQ(r.nearer_end, c.nearer_end) << c.point.x;
    EXPECT_DOUBLE_EQ(r.distance_to_start, c.to_start);
  }
  const geom::Segment cw = geom::ArcSegment{{{0, 0}, 1, 0, geom::kPi / 2}, false};
  // The walk ends at (1, 0), only 0.1 away, although that is the point at the arc's stored start
  // angle.
  EXPECT_TRUE(point_nearer_walk_end(cw, {1, 0.1}).nearer_end);
}

TEST(SegmentChecks, DirectionsAndParallels) {
  const LengthAndUnit same = unit_direction({2, 3}, {2, 3});
  EXPECT_EQ(same.length, 0);
  EXPECT_EQ(same.unit, (Vec2{0, 0}));
  const LengthAndUnit slant = unit_direction({1, 1}, {4, 5});
  EXPECT_DOUBLE_EQ(slant.length, 5);
  EXPECT_NEAR(slant.unit.x, 0.6, 1e-15);
  EXPECT_NEAR(slant.unit.y, 0.8, 1e-15);

  // The first vector is perpendicular to the tested segment; the second is parallel but three
  // units long, so it also covers vectors that are not unit.
  const std::vector<Vec2> vectors{{0, 1}, {3, 0}};
  EXPECT_TRUE(any_direction_parallel({0, 0}, {10, 0}, vectors));
  EXPECT_FALSE(any_direction_parallel({0, 0}, {10, 0}, std::span(vectors).first(1)));
  EXPECT_FALSE(any_direction_parallel({0, 0}, {10, 0}, {}));
  // A segment too short to have a direction is parallel to any vector.
  EXPECT_TRUE(any_direction_parallel({0, 0}, {1e-10, 0}, std::span(vectors).first(1)));
}

TEST(SegmentChecks, ReversedPathIsAppendedLastToFirst) {
  // The arc runs from (1, 0), where the line ends, to (2, 1), so the two segments form one
  // connected path.
  const geom::ArcGeom arc{{1, 1}, 1, -geom::kPi / 2, 0};
  const std::vector<geom::Segment> path{geom::LineGeom{{0, 0}, {1, 0}}, geom::ArcSegment{arc, true}};
  std::vector<geom::Segment> out{geom::LineGeom{{9, 9}, {8, 8}}};
  reverse_segment_path(path, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(std::get<geom::LineGeom>(out[0]).start, (Vec2{9, 9}));  // what was there stays first
  const auto& a = std::get<geom::ArcSegment>(out[1]);
  EXPECT_FALSE(a.ccw);
  // With the angles kept, the cleared flag alone makes the arc run from (2, 1) back to (1, 0),
  // where the reversed line then starts.
  EXPECT_EQ(a.arc.start_angle, arc.start_angle);
  EXPECT_EQ(a.arc.end_angle, arc.end_angle);
  EXPECT_EQ(std::get<geom::LineGeom>(out[2]).start, (Vec2{1, 0}));
  EXPECT_EQ(std::get<geom::LineGeom>(out[2]).end, (Vec2{0, 0}));
}

}  // namespace
}  // namespace quodra::engine
