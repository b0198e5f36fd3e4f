// Bulge polylines: pieces, flattening without repeated points, length, signed area,
// centroid, bounds and walking by distance.
#include "geom/bulge.h"

#include <gtest/gtest.h>

#include "geom/test_util.h"

namespace quodra::geom {
namespace {

using testing::near_point;

BulgePolyline poly(std::vector<PolyVertex> v, bool closed) { return {std::move(v), closed}; }
BulgePolyline unit_square(bool ccw, bool closed) {
  std::vector<Vec2> pts = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  if (!ccw) std::reverse(pts.begin(), pts.end());
  return polyline_from_points(pts, closed);
}
// A closed full circle of radius 1 about (1, 0) made of two half circles.
Segment arc_from_bulge_segment(Vec2 a, Vec2 b, double bulge) { return polyline_segments(BulgePolyline{{{a, bulge}, {b}}, false}).at(0); }
// The second half circle is the closing piece, carried by the last vertex's bulge, so with closed
// set to false only the lower half would remain.
BulgePolyline two_bulge_circle() { return poly({{{0, 0}, 1}, {{2, 0}, 1}}, true); }

TEST(PolylinePieces, SkipsZeroChordsUnlessBulged) {
  // A lone vertex forms no piece and has no length, yet flattening still returns its point.
  BulgePolyline one = poly({{{3, 4}}}, false);
  EXPECT_TRUE(polyline_segments(one).empty());
  EXPECT_EQ(polyline_to_points(one, 0.1), (std::vector<Vec2>{{3, 4}}));
  EXPECT_EQ(polyline_length(one), 0.0);

  BulgePolyline dup = poly({{{0, 0}}, {{0, 0}}, {{1, 0}}}, false);
  EXPECT_EQ(polyline_segments(dup).size(), 1u);
  // Same points as above, but the bulge on the zero chord keeps the piece. No arc fits between
  // coincident ends, so it appears as a zero-length line and the count rises from 1 to 2.
  BulgePolyline dup_bulge = poly({{{0, 0}, 0.5}, {{0, 0}}, {{1, 0}}}, false);
  auto segs = polyline_segments(dup_bulge);
  ASSERT_EQ(segs.size(), 2u);
  ASSERT_TRUE(std::holds_alternative<LineGeom>(segs[0]));
  EXPECT_EQ(std::get<LineGeom>(segs[0]).start, std::get<LineGeom>(segs[0]).end);
}

TEST(PolylinePieces, ClosedTriangleFlattensToFourPoints) {
  auto pts = polyline_to_points(polyline_from_points({{0, 0}, {2, 0}, {1, 1}}, true), 0.1);
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_EQ(pts.front(), pts.back());
  for (std::size_t i = 1; i < pts.size(); ++i) EXPECT_NE(pts[i], pts[i - 1]);
}

TEST(PolylinePieces, ClockwiseArcPointsRunInTravelOrder) {
  // The arc is stored anticlockwise from (2, 0) to (0, 0), so the front and back checks hold only
  // if flattening reverses its points.
  auto pts = polyline_to_points(poly({{{0, 0}, -1}, {{2, 0}}}, false), 0.01);
  EXPECT_TRUE(near_point(pts.front(), {0, 0}));
  EXPECT_TRUE(near_point(pts.back(), {2, 0}));
  for (Vec2 p : pts) EXPECT_GE(p.y, -1e-12);  // bulge −1 from left to right bends upward
}

TEST(PolylineMeasures, SquaresAndTheTwoBulgeCircle) {
  EXPECT_DOUBLE_EQ(polyline_area(unit_square(true, true)), 1.0);
  EXPECT_DOUBLE_EQ(polyline_area(unit_square(false, true)), -1.0);
  // The open square has the same area as the closed one, because the missing side is assumed to be
  // straight, but its length is 3 instead of 4.
  EXPECT_DOUBLE_EQ(polyline_area(unit_square(true, false)), 1.0);
  EXPECT_DOUBLE_EQ(polyline_length(unit_square(true, true)), 4.0);
  EXPECT_DOUBLE_EQ(polyline_length(unit_square(true, false)), 3.0);

  BulgePolyline c = two_bulge_circle();
  // The two chords lie on one line and enclose nothing, so the whole area comes from the arc
  // terms, pi / 2 from each half.
  EXPECT_NEAR(polyline_area(c), kPi, 1e-12);
  EXPECT_NEAR(polyline_length(c), kTau, 1e-12);
  Extents b = polyline_bounds(c);
  // The vertices alone would give a flat box at y = 0; reaching -1 and 1 depends on the arcs' own
  // bounds.
  EXPECT_TRUE(near_point(b.min, {0, -1}));
  EXPECT_TRUE(near_point(b.max, {2, 1}));
  auto centroid = polyline_centroid(c);
  ASSERT_TRUE(centroid);
  EXPECT_TRUE(near_point(*centroid, {1, 0}));
}

TEST(PolylineMeasures, CentroidOfShapes) {
  auto sq = polyline_centroid(polyline_from_points({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, true));
  ASSERT_TRUE(sq);
  EXPECT_TRUE(near_point(*sq, {2, 1}));
  // A half disc above the x axis: centroid at 4r / 3π.
  auto half = polyline_centroid(poly({{{1, 0}, 1}, {{-1, 0}}}, true));
  ASSERT_TRUE(half);
  EXPECT_TRUE(near_point(*half, {0, 4 / (3 * kPi)}));
  // Points on one line enclose no area, so there is no centroid to divide out; the same goes for a
  // polyline without vertices.
  EXPECT_FALSE(polyline_centroid(polyline_from_points({{0, 0}, {1, 1}, {2, 2}}, true)));
  EXPECT_FALSE(polyline_centroid(BulgePolyline{}));
}

TEST(SegmentQueries, PointsParametersAndMidpoints) {
  Segment line = LineGeom{{0, 0}, {4, 0}};
  // A fraction above 1 runs on past the end of a line, 1.5 * 4 = 6, whereas the parameter query
  // below clamps its answer.
  EXPECT_EQ(segment_point_at(line, 1.5), (Vec2{6, 0}));
  // Only the projection on the line counts: 1 * 4 / 16 = 0.25, whatever the height of 7.
  EXPECT_DOUBLE_EQ(segment_parameter_at_point(line, {1, 7}), 0.25);
  EXPECT_EQ(segment_midpoint(line), (Vec2{2, 0}));

  auto cw = arc_from_bulge_segment({0, 0}, {2, 0}, -1);
  EXPECT_TRUE(near_point(segment_point_at(cw, 0), {0, 0}));
  EXPECT_TRUE(near_point(segment_point_at(cw, 0.5), {1, 1}));
  // The point lies straight above the centre (1, 0), at angle pi / 2 of a sweep of pi. Its
  // distance from the arc plays no part.
  EXPECT_NEAR(segment_parameter_at_point(cw, {1, 5}), 0.5, 1e-12);
  EXPECT_TRUE(near_point(segment_midpoint(cw), {1, 1}));

  Segment quarter = ArcSegment{{{0, 0}, 1, 0, kPi / 2}, true};
  // Just before the start angle reads as the far end, clamped.
  EXPECT_DOUBLE_EQ(segment_parameter_at_point(quarter, {std::cos(-1e-3), std::sin(-1e-3)}), 1.0);
}

TEST(WalkByDistance, LandsOnTheRightPiece) {
  // Square side 1 starting with a zero-length piece that carries a bulge.
  BulgePolyline pl = poly({{{0, 0}, 0.5}, {{0, 0}}, {{1, 0}}, {{1, 1}}, {{0, 1}}}, false);
  // Four pieces result, the zero-length line and three sides of length 1, so the prefix lengths
  // are 0, 0, 1, 2, 3.
  auto segs = polyline_segments(pl);
  auto cum = segments_cumulative_lengths(segs);
  struct Case {
    double d;
    Vec2 point, dir;
  };
  // The distance -3 must skip the zero-length piece and report the direction of the first real
  // side, 2.25 lies a quarter along the third side, and 99 stops at the last end.
  for (const Case& c : {Case{-3, {0, 0}, {1, 0}}, {0, {0, 0}, {1, 0}}, {0.5, {0.5, 0}, {1, 0}}, {1.5, {1, 0.5}, {0, 1}},
                        {2.25, {0.75, 1}, {-1, 0}}, {99, {0, 1}, {-1, 0}}}) {
    auto walked = segments_point_at_length(segs, c.d);
    ASSERT_TRUE(walked) << c.d;
    EXPECT_TRUE(near_point(walked->point, c.point)) << c.d;
    EXPECT_TRUE(near_point(walked->direction, c.dir)) << c.d;
    auto fast = segments_point_at_length(segs, cum, c.d);
    ASSERT_TRUE(fast);
    // The comparison is exact, so both versions must calculate the fraction from identical
    // numbers, not merely close ones.
    EXPECT_EQ(*fast, *walked) << c.d;
  }
  EXPECT_FALSE(segments_point_at_length({}, 1.0));
}

TEST(WalkByDistance, AlongAClockwiseArc) {
  std::vector<Segment> segs = {arc_from_bulge_segment({0, 0}, {2, 0}, -1)};
  // The half circle is pi long, so pi / 2 is its top, where clockwise travel heads right.
  auto quarter = segments_point_at_length(segs, kPi / 2);
  ASSERT_TRUE(quarter);
  EXPECT_TRUE(near_point(quarter->point, {1, 1}));
  EXPECT_TRUE(near_point(quarter->direction, {1, 0}));
  auto end = segments_point_at_length(segs, 10);
  ASSERT_TRUE(end);
  EXPECT_TRUE(near_point(end->point, {2, 0}));
  // A distance past the end keeps the direction in which the arc arrives, straight down at (2, 0).
  EXPECT_TRUE(near_point(end->direction, {0, -1}));
}

}  // namespace
}  // namespace quodra::geom
