// The search region of trim and extend, and the extended forms of objects.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/edges/search_region.h"
#include "engine/testing/test_entities.h"

namespace quodra::engine {
namespace {

using geom::Extents;
using geom::LineGeom;
using geom::Vec2;
using testing::expect_near;

TEST(SearchRegion, BoxesSegmentsAndRays) {
  SearchRegion boxed;
  // The kind has to be set first: with None each query answers true whatever the lists hold.
  boxed.kind = SearchRegion::Kind::RaysUnbounded;
  boxed.boxes.push_back({{0, 0}, {10, 10}});
  EXPECT_TRUE(region_hits_box(boxed, {{10, 2}, {12, 3}}));  // touching along an edge
  EXPECT_FALSE(region_hits_box(boxed, {{11, 2}, {12, 3}}));
  // This line passes two units to the right of the box, so it is refused while the region holds
  // boxes only.
  const LineGeom beside{{12, -5}, {12, 15}};
  EXPECT_FALSE(region_hits_segment(boxed, beside));
  SearchRegion with_ray = boxed;
  // A single ray in the region is enough for lines to be accepted without a geometric test, which
  // is why the same line passes now.
  with_ray.rays.push_back({{0, 0}, {1, 0}});
  EXPECT_TRUE(region_hits_segment(with_ray, beside));
  EXPECT_TRUE(std::isinf(region_bounds(with_ray).max.x));

  SearchRegion bounded = with_ray;
  bounded.kind = SearchRegion::Kind::RaysBounded;
  bounded.bounds = {{0, 0}, {100, 100}};
  const Extents b = region_bounds(bounded);
  // The ray's end is padded twice by about 2e-6, giving roughly 100.000004, well within this
  // limit.
  EXPECT_LE(b.max.x, 100 + 1e-5);
  EXPECT_GE(b.max.x, 100);
  EXPECT_TRUE(region_hits_box(SearchRegion{}, {{1e300, 1e300}, {1e300, 1e300}}));  // no region: everything
}

// The expected boxes follow from fmin and fmax, which return the other operand when one is NaN but
// keep infinities. In the last row x spans -inf to 0, while y collapses to 3 because its other end
// is NaN.
TEST(SearchRegion, LineBoxesWithNonFiniteEnds) {
  const double nan = std::nan(""), inf = INFINITY;
  const struct {
    LineGeom line;
    Extents box;
  } cases[] = {
      {{{5, 0}, {nan, 1}}, {{5, 0}, {5, 1}}},
      {{{nan, 0}, {5, 1}}, {{5, 0}, {5, 1}}},
      {{{0, 0}, {inf, 1}}, {{0, 0}, {inf, 1}}},
      {{{0, 3}, {-inf, nan}}, {{-inf, 3}, {0, 3}}},
  };
  for (const auto& c : cases) {
    const Extents b = segment_box(c.line);
    EXPECT_EQ(b.min.x, c.box.min.x) << c.line.end.x;
    EXPECT_EQ(b.min.y, c.box.min.y) << c.line.end.x;
    EXPECT_EQ(b.max.x, c.box.max.x) << c.line.end.x;
    EXPECT_EQ(b.max.y, c.box.max.y) << c.line.end.x;
  }
  // NaN on both ends leaves that axis undefined: the box is not valid.
  EXPECT_FALSE(box_valid(segment_box(LineGeom{{nan, 0}, {nan, 1}})));
}

TEST(SearchRegion, RayClipping) {
  const Extents box{{0, 0}, {10, 10}};
  auto inside = clip_ray_to_box({5, 5}, {1, 0}, box);
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->start, (Vec2{5, 5}));
  EXPECT_EQ(inside->end, (Vec2{10, 5}));
  // The line through this ray does cross the box, but only at negative parameters, behind the
  // starting point.
  EXPECT_FALSE(clip_ray_to_box({-5, 5}, {-1, 0}, box));
  auto still = clip_ray_to_box({5, 5}, {0, 0}, box);
  ASSERT_TRUE(still);
  EXPECT_EQ(still->start, still->end);
}

TEST(SearchRegion, PointOnEdgeAndStubs) {
  const geom::Segment line = LineGeom{{0, 0}, {10, 0}};
  struct Case {
    double x;
    bool on;
  };
  // The slack is a billionth of the length, so 1e-8 on a line of length 10. The first two points
  // sit right at that limit, and the third, at t = -2e-9, lies past it.
  for (const Case c : {Case{-1e-8, true}, Case{10.00000001, true}, Case{-2e-8, false}})
    EXPECT_EQ(point_on_edge(line, {c.x, 0}), c.on) << c.x;
  const geom::Segment arc = geom::ArcSegment{{{0, 0}, 1, 0, geom::kPi / 2}, true};
  // An arc keeps only a trillionth of a radian of slack at its ends.
  EXPECT_TRUE(point_on_edge(arc, {std::cos(-1e-13), std::sin(-1e-13)}));
  // 1e-10 radians is a hundred times the arc's slack, though a line of length 1 would still accept
  // the same fraction.
  EXPECT_FALSE(point_on_edge(arc, {std::cos(-1e-10), std::sin(-1e-10)}));
  EXPECT_FALSE(point_on_edge(arc, {std::cos(geom::kPi / 2 + 1e-10), std::sin(geom::kPi / 2 + 1e-10)}));
  EXPECT_FALSE(point_on_edge(arc, {std::cos(geom::kPi / 2 + 0.01), std::sin(geom::kPi / 2 + 0.01)}));
  const auto stub = std::get<LineGeom>(edge_stub_at_point(line, {5, 0}));
  // A millionth of the length 10 is 1e-5, taken on both sides of x = 5.
  EXPECT_NEAR(stub.start.x, 4.99999, 1e-12);
  EXPECT_NEAR(stub.end.x, 5.00001, 1e-12);
}

TEST(SearchRegion, ExtendedForms) {
  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}, 1.0}, {{2, 0}, 0.0}, {{5, 0}}};  // a half circle, then a line
  const doc::Entity e{doc::Handle{1}, doc::default_common(), pl};
  auto segs = extension_segments(e);
  ASSERT_TRUE(segs);
  ASSERT_EQ(segs->size(), 2u);
  const auto& circle = std::get<geom::ArcSegment>(segs->front()).arc;
  // The half circle from the first vertex has become a full circle, whose end stops just short of
  // a whole turn.
  EXPECT_EQ(circle.start_angle, 0);
  EXPECT_EQ(circle.end_angle, kFullCircleEnd);
  // Only the open end at x = 5 moves out; the joint with the half circle stays at x = 2.
  EXPECT_DOUBLE_EQ(std::get<LineGeom>(segs->back()).end.x, 5 + kExtensionLength);
  // The ray leaves (0,0) away from (2,0), along the chord of the half circle. The other end
  // segment is straight and gives none, since extension_segments already lengthens straight ends.
  EXPECT_EQ(polyline_end_rays(pl).size(), 1u);
  doc::LwPolyline straight;
  straight.vertices = {{{0, 0}}, {{1, 0}}, {{1, 1}}};
  EXPECT_TRUE(polyline_end_rays(straight).empty());
  // Closing the polyline removes its open ends, so there is nothing left to extend.
  pl.closed = true;
  EXPECT_FALSE(extension_segments(doc::Entity{doc::Handle{1}, doc::default_common(), pl}));
}

TEST(SearchRegion, GapsAroundPoints) {
  // Gaps around points on a segment: 1e-6 of the length, or 1e-12 of the coordinates
  // when they are far larger than the length, and never past the segment's ends.
  struct Case {
    geom::LineGeom line;
    Vec2 at;
    geom::LineGeom gap;
  };
  // The first point lies 3 units off the line, and only its projection at x = 5 counts. The second
  // sits on the end, so its gap is one-sided. In the third, 1e-12 × 1e12 is about 1, wider than
  // the half unit on either side, so the gap is clamped to the whole segment.
  for (const Case& c : {Case{{{0, 0}, {10, 0}}, {5, 3}, {{5 - 1e-5, 0}, {5 + 1e-5, 0}}},
                        Case{{{0, 0}, {10, 0}}, {10, 0}, {{10 - 1e-5, 0}, {10, 0}}},
                        Case{{{1e12, 0}, {1e12 + 1, 0}}, {1e12 + 0.5, 0}, {{1e12, 0}, {1e12 + 1, 0}}}}) {
    const std::vector<Vec2> at{c.at};
    const auto gaps = segment_gaps_at(c.line, at);
    ASSERT_EQ(gaps.size(), 1u);
    const auto& g = std::get<geom::LineGeom>(gaps[0]);
    expect_near(g.start, c.gap.start);
    expect_near(g.end, c.gap.end);
  }
  const geom::Segment half_circle = geom::ArcSegment{{{0, 0}, 1, 0, geom::kPi}, true};
  const std::vector<Vec2> top{{0, 1}};
  const std::vector<geom::Segment> gaps = segment_gaps_at(half_circle, top);
  const auto& arc = std::get<geom::ArcSegment>(gaps.at(0)).arc;
  // The sweep is pi and the radius 1, so the gap reaches pi × 1e-6 radians to each side of the top
  // at pi / 2.
  EXPECT_NEAR(arc.start_angle, geom::kPi / 2 - geom::kPi * 1e-6, 1e-15);
  EXPECT_NEAR(arc.end_angle, geom::kPi / 2 + geom::kPi * 1e-6, 1e-15);
}

}  // namespace
}  // namespace quodra::engine
