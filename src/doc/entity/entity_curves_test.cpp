// Entity curves kind by kind, the helix fit and helix clamping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "doc/entity/entity_curves.h"
#include "doc/test_util.h"
#include "geom/spline_eval.h"

namespace quodra::doc {
namespace {

using testing::kInf;

geom::Curve line_curve(Vec2 a, Vec2 b) { return geom::Segment{geom::LineGeom{a, b}}; }

TEST(EntityCurves, KindByKind) {
  Solid solid;
  // The corners go row by row, bottom then top, so the expected outline has to visit the last one
  // before the third.
  solid.corners = {Vec3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  Viewport vp;
  vp.center = {10, 10, 0};
  vp.width = 4;
  vp.height = 2;
  Dimension dim;
  dim.defpt = {1, 2, 0};
  // Set away from defpt so that a curve taken from the text position would fail the case.
  dim.text_mid = {5, 5, 0};
  MLeader ml;
  ml.leaders = {{{0, 0, 0}, {1, 1, 0}}};
  // The landing point must not show up in the expected curves, which hold just the leader line and
  // the block's anchor.
  ml.landing = {2, 1, 0};
  ml.block = Insert{};
  ml.block->insert = {7, 7, 0};
  struct Case {
    const char* what;
    EntityKind kind;
    std::vector<geom::Curve> want;
  };
  // Equality is exact, so the expected values must come out to the same reals. The arc's start of
  // -π/2 becomes 3π/2, while its end of seven turns is passed through normalize_angle here too,
  // leaving no rounding difference.
  const Case cases[] = {
      {"arc with negative radius",
       Arc{{1, 1, 5}, -2, -geom::kPi / 2, 7 * geom::kTau},
       {geom::Segment{geom::ArcSegment{geom::ArcGeom{{1, 1}, 2, 3 * geom::kPi / 2, geom::normalize_angle(7 * geom::kTau)}, true}}}},
      {"circle with negative radius", Circle{{0, 0, 0}, -1}, {geom::CircleGeom{{0, 0}, 1}}},
      {"closed polyline3d of one point", Polyline3d{{{3, 4, 1}}, true}, {line_curve({3, 4}, {3, 4})}},
      {"open polyline3d of one point", Polyline3d{{{3, 4, 1}}, false}, {}},
      {"closed polyline3d", Polyline3d{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true},
       {line_curve({0, 0}, {1, 0}), line_curve({1, 0}, {1, 1}), line_curve({1, 1}, {0, 0})}},
      {"wipeout repeating its first point", Wipeout{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}},
       {line_curve({0, 0}, {1, 0}), line_curve({1, 0}, {1, 1}), line_curve({1, 1}, {0, 0})}},
      {"wipeout not closed", Wipeout{{{0, 0}, {1, 0}, {1, 1}}},
       {line_curve({0, 0}, {1, 0}), line_curve({1, 0}, {1, 1}), line_curve({1, 1}, {0, 0})}},
      {"wipeout of one point", Wipeout{{{0, 0}}}, {}},
      {"solid", solid, {geom::CurvePolyline{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}}},
      {"viewport", vp, {line_curve({8, 9}, {12, 9}), line_curve({12, 9}, {12, 11}), line_curve({12, 11}, {8, 11}), line_curve({8, 11}, {8, 9})}},
      {"ray straight up", Ray{{{1, 2, 0}, {0, 0, 5}}}, {geom::InfiniteLine{{1, 2}, {0, 0}, true}}},
      {"xline", XLine{{{1, 2, 0}, {3, 4, 9}}}, {geom::InfiniteLine{{1, 2}, {0.6, 0.8}, false}}},
      {"dimension at its defining point", dim, {geom::CurvePoint{{1, 2}}}},
      {"multileader lines and block", ml, {line_curve({0, 0}, {1, 1}), geom::CurvePoint{{7, 7}}}},
      {"leader", Leader{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}, {line_curve({0, 0}, {1, 0}), line_curve({1, 0}, {1, 1})}},
      {"unknown", Unknown{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(entity_curves(c.kind), c.want) << c.what;

  Face3d face;
  face.corners = {Vec3{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  face.hidden_edges = 0xF;
  EXPECT_EQ(entity_curves(face).size(), 4u);  // hidden edges still count
}

TEST(EntityCurves, MultilineGivesItsPiecesAndCaps) {
  MLine ml;
  ml.def.start_caps.line = ml.def.end_caps.line = true;
  ml.vertices = {{{0, 0, 0}, {}}, {{4, 0, 0}, {}}};
  const std::vector<geom::Curve> c = entity_curves(ml);
  ASSERT_EQ(c.size(), 4u);  // two element lines, two cap lines
  const geom::LineGeom want[] = {{{0, 0}, {4, 0}}, {{0, -1}, {4, -1}}, {{0, 0}, {0, -1}}, {{4, 0}, {4, -1}}};
  for (std::size_t i = 0; i < 4; ++i) {  // top justified: elements at 0 and -1
    // std::get throws when the curve is not a line segment, which fails the test before any
    // coordinates are compared.
    const auto& l = std::get<geom::LineGeom>(std::get<geom::Segment>(c[i]));
    EXPECT_NEAR(geom::length(l.start - want[i].start), 0, 1e-15) << i;
    EXPECT_NEAR(geom::length(l.end - want[i].end), 0, 1e-15) << i;
  }
}

TEST(FitHelix, PointCountsFollowTheTurns) {
  struct Case {
    double turns;
    std::size_t points;
  };
  // Covers both limits of the count: 1000 turns are cut to 500, giving 4000 steps and 4001 points,
  // and a tenth of a turn is lifted to the minimum of 4 steps. An ordinary 3 turns give 24 steps
  // and 25 points.
  for (const Case& c : {Case{2.3, 20}, {0.1, 5}, {1000, 4001}, {3, 25}}) {
    Helix h;
    h.turns = c.turns;
    EXPECT_EQ(helix_spline(h).fit.size(), c.points) << c.turns;
  }
}

TEST(FitHelix, SplinePassesThroughTheHelixAndHeightsRiseWithIt) {
  Helix h;
  h.center = {1, 2, 10};
  h.base_radius = 2;
  h.top_radius = 4;
  h.height = 6;
  h.turns = 1.5;
  h.ccw = false;
  const FittedHelix f = fit_helix(h);
  ASSERT_EQ(f.heights.size(), f.spline.control.size());
  // The end heights are the centre's z of 10 and that plus the height of 6.
  EXPECT_DOUBLE_EQ(f.heights.front(), 10);
  EXPECT_DOUBLE_EQ(f.heights.back(), 16);
  for (std::size_t i = 1; i < f.heights.size(); ++i) EXPECT_GE(f.heights[i], f.heights[i - 1]);
  // Half way up: radius 3, angle −1.5 turns · ½ from the start.
  // Uniform spacing puts the middle fit point at the middle of the domain.
  const auto [lo, hi] = geom::spline_domain(f.spline);
  // 1.5 turns make 12 steps, so point 6 lies exactly half way and the spline must pass through it.
  // An odd number of steps would leave only an approximation to compare with.
  const geom::Vec2 mid = geom::spline_point_at(f.spline, 0.5 * (lo + hi));
  // The clockwise sweep is -3π, half of it -1.5π, where the cosine is 0 and the sine 1: the
  // expected point is (1, 5).
  const double a = -1.5 * geom::kPi;
  EXPECT_NEAR(mid.x, 1 + 3 * std::cos(a), 1e-9);
  EXPECT_NEAR(mid.y, 2 + 3 * std::sin(a), 1e-9);
}

TEST(FitHelix, HelixOfNoTurnsStillGivesAValidSpline) {
  Helix h;
  // Clamped to 0.001 turns, which still gives 5 distinct points on a very short arc.
  h.turns = 0;
  const FittedHelix f = fit_helix(h);
  ASSERT_GE(f.spline.control.size(), 4u);
  // The knot count every B-spline needs: control points plus degree plus one.
  EXPECT_EQ(f.spline.knots.size(), f.spline.control.size() + static_cast<std::size_t>(f.spline.degree) + 1);
  EXPECT_GT(geom::length(f.spline.control.back() - f.spline.control.front()), 0.0);
}

TEST(FitHelix, NonFiniteHelixGivesAnEmptySpline) {
  // Bad turns spoil the angles and a bad base radius spoils the radii; both have to reach the same
  // empty result.
  for (double bad : {kInf, std::nan("")}) {
    Helix h;
    h.turns = bad;
    const FittedHelix f = fit_helix(h);
    EXPECT_TRUE(f.spline.control.empty());
    EXPECT_TRUE(f.heights.empty());
    Helix r;
    r.base_radius = bad;
    EXPECT_TRUE(helix_spline(r).control.empty());
  }
}

TEST(ClampHelix, FieldsComeIntoRange) {
  Helix h;
  h.center = {NAN, 1, kInf};
  h.base_radius = -2;
  // Has to take the base radius after its sign is removed, hence 2 and not -2.
  h.top_radius = NAN;
  h.height = -1e20;
  h.turns = 0;
  h.start_angle = NAN;
  Helix c = clamp_helix(h);
  EXPECT_EQ(c.center, (Vec3{0, 1, 0}));
  EXPECT_EQ(c.base_radius, 2);
  EXPECT_EQ(c.top_radius, 2);
  EXPECT_EQ(c.height, -1e12);
  EXPECT_EQ(c.turns, 0.001);
  EXPECT_EQ(c.start_angle, 0);
  h.base_radius = NAN;
  // The sign goes first and the limit applies afterwards, so this ends at 1e12.
  h.top_radius = -5e12;
  // Infinite turns take the replacement value 3, not the upper limit of 500: clamping applies to
  // finite values only.
  h.turns = kInf;
  c = clamp_helix(h);
  EXPECT_EQ(c.base_radius, 1);
  EXPECT_EQ(c.top_radius, 1e12);
  EXPECT_EQ(c.turns, 3);
}

}  // namespace
}  // namespace quodra::doc
