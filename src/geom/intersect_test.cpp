#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

#include "geom/intersect.h"
#include "geom/test_util.h"

namespace quodra::geom {
namespace {

using testing::near_point;
const double kH = std::sqrt(3.0) / 2;

TEST(Intersect, LinePieces) {
  struct Case {
    const char* name;
    LineGeom a, b;
    std::optional<Vec2> hit;
  } cases[] = {
      {"cross", {{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}, Vec2{1, 1}},
      {"meet at ends", {{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, Vec2{1, 0}},
      {"miss by 1e-10 in parameter", {{0, 0}, {1, 0}}, {{1 + 1e-10, -1}, {1 + 1e-10, 1}}, Vec2{1 + 1e-10, 0}},
      {"miss", {{0, 0}, {1, 0}}, {{1.1, -1}, {1.1, 1}}, std::nullopt},
      {"collinear overlap", {{0, 0}, {2, 0}}, {{1, 0}, {3, 0}}, std::nullopt},
      {"parallel", {{0, 0}, {2, 0}}, {{0, 1}, {2, 1}}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = segment_segment_intersection(c.a, c.b);
    ASSERT_EQ(got.has_value(), c.hit.has_value()) << c.name;
    if (got) { EXPECT_TRUE(near_point(*got, *c.hit)) << c.name; }
  }
  const auto far = line_intersection({0, 0}, {1, 0}, {5, 1}, {5, 2});
  ASSERT_TRUE(far);
  EXPECT_DOUBLE_EQ(far->t, 5.0);
  EXPECT_DOUBLE_EQ(far->u, -1.0);
}

TEST(Intersect, LineAndCircle) {
  const auto through = line_circle_intersections({{-2, 0}, {2, 0}}, {{0, 0}, 1});
  ASSERT_EQ(through.size(), 2u);
  EXPECT_TRUE(near_point(through[0].point, {-1, 0}));
  EXPECT_DOUBLE_EQ(through[0].t, 0.25);
  EXPECT_TRUE(near_point(through[1].point, {1, 0}));
  EXPECT_DOUBLE_EQ(through[1].t, 0.75);
  // Tangent, also when rounding leaves the discriminant slightly negative.
  EXPECT_EQ(line_circle_intersections({{-2, 1}, {2, 1}}, {{0, 0}, 1}).size(), 1u);
  EXPECT_EQ(line_circle_intersections({{-2, 1 + 4e-13}, {2, 1 + 4e-13}}, {{0, 0}, 1}).size(), 1u);
  EXPECT_TRUE(line_circle_intersections({{-2, 1.001}, {2, 1.001}}, {{0, 0}, 1}).empty());
  EXPECT_TRUE(line_circle_intersections({{1, 1}, {1, 1}}, {{0, 0}, 1}).empty());
}

// A circle far smaller than the line, far from its start, or tiny: the squares of one
// or the other overflow or underflow, which may neither lose the crossings nor move them
// off the circle, nor turn a line through the centre into a tangent.
TEST(Intersect, LineAndCircleOfVeryDifferentSizes) {
  struct Case {
    LineGeom line;
    CircleGeom circle;
    Vec2 first, second;
  };
  const Case cases[] = {
      {{{-1e200, 0}, {1e200, 0}}, {{0, 0}, 1}, {-1, 0}, {1, 0}},
      {{{-1e154, 0.5}, {1e154, 0.5}}, {{0, 0}, 1}, {-kH, 0.5}, {kH, 0.5}},
      {{{-1e160, 0.5}, {1e160, 0.5}}, {{0, 0}, 1}, {-kH, 0.5}, {kH, 0.5}},
      {{{-1e300, 0.5}, {1e300, 0.5}}, {{0, 0}, 1}, {-kH, 0.5}, {kH, 0.5}},
      {{{-1e150, 5e-11}, {1e150, 5e-11}}, {{0, 0}, 1e-10}, {-kH * 1e-10, 5e-11}, {kH * 1e-10, 5e-11}},
      {{{-1, 0}, {1, 0}}, {{0, 0}, 1e-170}, {-1e-170, 0}, {1e-170, 0}},
      {{{0, 0}, {1e10, 0}}, {{1e300, 0}, 1e299}, {9e299, 0}, {1.1e300, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<CircleHit> hits = line_circle_intersections(c.line, c.circle);
    ASSERT_EQ(hits.size(), 2u) << c.line.end.x << " " << c.circle.radius;
    const double r = c.circle.radius;
    for (int i = 0; i < 2; ++i) {
      const Vec2 want = i == 0 ? c.first : c.second;
      EXPECT_NEAR(hits[i].point.x, want.x, 1e-12 * r) << c.line.end.x << " " << r;
      EXPECT_NEAR(hits[i].point.y, want.y, 1e-12 * r) << c.line.end.x << " " << r;
    }
    EXPECT_LE(hits[0].t, hits[1].t);
  }
}

TEST(Intersect, TwoCircles) {
  const CircleGeom a{{0, 0}, 1}, b{{1, 0}, 1};
  const auto ab = circle_circle_intersections(a, b);
  ASSERT_EQ(ab.size(), 2u);
  EXPECT_TRUE(near_point(ab[0], {0.5, kH}));
  EXPECT_TRUE(near_point(ab[1], {0.5, -kH}));
  const auto ba = circle_circle_intersections(b, a);
  ASSERT_EQ(ba.size(), 2u);
  EXPECT_TRUE(near_point(ba[0], {0.5, -kH}));
  // Different radii in both orders keep "left of a → b first".
  const CircleGeom small{{0, 0}, 1}, big{{2, 0}, 2};
  EXPECT_GT(circle_circle_intersections(small, big)[0].y, 0);
  EXPECT_LT(circle_circle_intersections(big, small)[0].y, 0);
  EXPECT_TRUE(circle_circle_intersections({{0, 0}, 1}, {{0, 0}, 2}).empty());
  EXPECT_TRUE(circle_circle_intersections({{0, 0}, 3}, {{0.5, 0}, 1}).empty());
  const auto touch = circle_circle_intersections({{0, 0}, 1}, {{2, 0}, 1});
  ASSERT_EQ(touch.size(), 1u);
  EXPECT_TRUE(near_point(touch[0], {1, 0}));
}

TEST(Intersect, PiecesWithAndWithoutExtension) {
  const Segment line = LineGeom{{-2, 0}, {2, 0}};
  // An arc that would cross the line only on its missing part: no point as it stands,
  // both points once extended to its whole circle, in order along the line.
  const Segment upper = ArcSegment{{{0, -0.5}, 1, 0.6, std::numbers::pi - 0.6}, true};
  EXPECT_TRUE(segment_intersections(line, upper, false).empty());
  const auto whole = segment_intersections(line, upper, true);
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_TRUE(near_point(whole[0], {-std::sqrt(0.75), 0}));
  EXPECT_TRUE(near_point(whole[1], {std::sqrt(0.75), 0}));
  EXPECT_EQ(segment_intersections(upper, line, true).size(), 2u);
  EXPECT_EQ(segment_intersections(line, ArcSegment{{{0, -0.5}, 1, 0, 0}, true}, false).size(), 2u);
  // With the line extended, crossings beyond its ends count.
  const Segment stub = LineGeom{{-0.1, 0}, {0.1, 0}};
  EXPECT_TRUE(segment_intersections(stub, ArcSegment{{{0, 0.5}, 1, std::numbers::pi, 0}, true}, false).empty());
  EXPECT_EQ(segment_intersections(ArcSegment{{{0, 0.5}, 1, std::numbers::pi, 0}, true}, stub, true).size(), 2u);
  const Segment lower = ArcSegment{{{0, 0.5}, 1, std::numbers::pi, 0}, true};
  const auto hits = segment_intersections(line, lower, false);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_LT(hits[0].x, hits[1].x);
  const Segment short_line = LineGeom{{0, 0}, {0.1, 0}};
  EXPECT_EQ(segment_intersections(short_line, LineGeom{{5, -1}, {5, 1}}, true).size(), 1u);
  EXPECT_TRUE(segment_intersections(short_line, LineGeom{{5, -1}, {5, 1}}, false).empty());
  const Segment arc_a = ArcSegment{{{0, 0}, 1, 0, std::numbers::pi / 2}, true};
  const Segment arc_b = ArcSegment{{{1, 0}, 1, std::numbers::pi / 2, std::numbers::pi}, true};
  const auto aa = segment_intersections(arc_a, arc_b, false);
  ASSERT_EQ(aa.size(), 1u);
  EXPECT_TRUE(near_point(aa[0], {0.5, kH}));
  // Extended, the two quarter arcs meet as whole circles, at both crossings.
  EXPECT_EQ(segment_intersections(arc_a, arc_b, true).size(), 2u);
}

TEST(Intersect, DimensionLoci) {
  const Vec2 cursor{3, 1};
  EXPECT_EQ(nearest_intersection_point({}, cursor), cursor);
  const GuideRay x_axis{{0, 0}, {1, 0}};
  EXPECT_TRUE(near_point(nearest_intersection_point({x_axis}, cursor), {3, 0}));
  EXPECT_TRUE(near_point(nearest_intersection_point({x_axis}, {-3, 1}), {0, 0}));
  // Parallel rays, and rays crossing behind an origin, project onto the first.
  EXPECT_TRUE(near_point(nearest_intersection_point({x_axis, GuideRay{{0, 1}, {1, 0}}}, cursor), {3, 0}));
  EXPECT_TRUE(near_point(nearest_intersection_point({x_axis, GuideRay{{2, 1}, {0, 1}}}, cursor), {3, 0}));
  EXPECT_TRUE(near_point(nearest_intersection_point({x_axis, GuideRay{{2, -1}, {0, 1}}}, cursor), {2, 0}));
  // Two circles: the crossing nearer the cursor.
  const std::vector<DimensionLocus> circles{GuideCircle{1, {0, 0}}, GuideCircle{1, {1, 0}}};
  EXPECT_TRUE(near_point(nearest_intersection_point(circles, {0.5, -3}), {0.5, -kH}));
  EXPECT_TRUE(near_point(nearest_intersection_point({GuideCircle{2, {0, 0}}}, {0, 0}), {2, 0}));
  // A ray and a circle in either order.
  EXPECT_TRUE(near_point(nearest_intersection_point({GuideCircle{2, {0, 0}}, x_axis}, cursor), {2, 0}));
  EXPECT_TRUE(near_point(nearest_intersection_point({GuideRay{{-5, 0}, {1, 0}}, GuideCircle{2, {0, 0}}}, {-3, 0}), {-2, 0}));

  const std::vector<GuideReference> refs{{{1, 1}, 0.5, 0}, {{1, 1}, 0.5, 1}, {{0, 0}, 0.0, 2}, {{0, 0}, std::numbers::pi / 2, 3},
                                         {{1, 1}, 0.5, 4}};
  // An arc radius is the typed value, not counted from the dimension's own.
  EXPECT_EQ(dynamic_dimension_locus(refs, {4, 2.0}), (DimensionLocus{GuideCircle{2.0, {1, 1}}}));
  EXPECT_FALSE(dynamic_dimension_locus(refs, {4, 1e-13}));
  EXPECT_EQ(dynamic_dimension_locus(refs, {0, 2.0}), (DimensionLocus{GuideCircle{2.0, {1, 1}}}));
  EXPECT_EQ(dynamic_dimension_locus(refs, {1, 2.0}), (DimensionLocus{GuideCircle{2.5, {1, 1}}}));
  EXPECT_FALSE(dynamic_dimension_locus(refs, {0, 0.0}));
  EXPECT_FALSE(dynamic_dimension_locus(refs, {9, 1.0}));
  const auto ray = dynamic_dimension_locus(refs, {3, 0.0});
  ASSERT_TRUE(ray);
  EXPECT_TRUE(near_point(std::get<GuideRay>(*ray).direction, {0, 1}));
  EXPECT_FALSE(dynamic_dimension_locus(refs, {2, std::numeric_limits<double>::infinity()}));
}

// Every pair tested directly, for comparison with the indexed search.
std::vector<PieceCrossing> all_pairs(const std::vector<Segment>& pieces) {
  std::vector<PieceCrossing> out;
  for (std::size_t i = 0; i < pieces.size(); ++i)
    for (std::size_t j = i + 1; j < pieces.size(); ++j)
      for (Vec2 p : segment_intersections(pieces[i], pieces[j], false)) out.push_back({i, j, p});
  return out;
}

TEST(PieceCrossings, FindWhatTestingEveryPairFinds) {
  // Short lines and arcs of every turn, with far-off and tiny pieces mixed in.
  std::mt19937_64 rng(29);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Segment> pieces;
  for (int i = 0; i < 1500; ++i) {
    const Vec2 a{u(rng) * 100, u(rng) * 100};
    const double scale = i % 50 == 0 ? 1e-7 : i % 97 == 0 ? 1e6 : 8;
    if (i % 3 == 0)
      pieces.emplace_back(ArcSegment{{a, u(rng) * scale, u(rng) * kTau, u(rng) * kTau}, i % 2 == 0});
    else
      pieces.emplace_back(LineGeom{a, a + Vec2{u(rng) - 0.5, u(rng) - 0.5} * scale});
  }
  // Pieces that meet only at a shared end, as the pieces of a polyline do.
  pieces.emplace_back(LineGeom{{200, 200}, {201, 200}});
  pieces.emplace_back(LineGeom{{201, 200}, {201, 201}});
  const auto found = piece_crossings(pieces, 100000);
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(*found, all_pairs(pieces));
  EXPECT_GT(found->size(), 1000u);
  EXPECT_EQ(found->back(), (PieceCrossing{pieces.size() - 2, pieces.size() - 1, {201, 200}}));
}

TEST(PieceCrossings, BadPiecesAndBounds) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::vector<Segment> pieces{
      LineGeom{{0, 0}, {2, 2}},
      LineGeom{{0, 2}, {2, 0}},
      LineGeom{{nan, 1}, {5, 1}},
      LineGeom{{-inf, 1}, {5, 1}},
      ArcSegment{{{1, 1}, inf, 0, 1}, true},
      ArcSegment{{{1, 1}, 0.5, nan, 1}, true},
  };
  const auto found = piece_crossings(pieces, 10);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ((*found)[0].first, 0u);
  EXPECT_EQ((*found)[0].second, 1u);
  EXPECT_TRUE(near_point((*found)[0].point, {1, 1}));
  EXPECT_TRUE(piece_crossings({}, 10)->empty());

  // A grid of 40 by 40 long lines crosses 1600 times: more than a bound of 1000.
  std::vector<Segment> grid;
  for (int i = 0; i < 40; ++i) {
    grid.emplace_back(LineGeom{{double(i), -1}, {double(i), 40}});
    grid.emplace_back(LineGeom{{-1, double(i)}, {40, double(i)}});
  }
  const auto capped = piece_crossings(grid, 1000);
  ASSERT_FALSE(capped);
  EXPECT_EQ(capped.error(), "more than 1000 crossings");
  EXPECT_EQ(piece_crossings(grid, 1600)->size(), 1600u);
}

}  // namespace
}  // namespace quodra::geom
