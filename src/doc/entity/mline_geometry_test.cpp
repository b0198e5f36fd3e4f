// Multiline miters, offsets, cuts, caps, joints and fill, and the per-point steps shared
// with helixes and multileaders.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "doc/entity/entity.h"
#include "doc/entity/geometry_steps.h"
#include "doc/entity/mline_geometry.h"
#include "doc/test_util.h"

namespace quodra::doc {
namespace {

using geom::kPi;
// The expected points are small round numbers, but the miters and arcs pass through cos and sin,
// so they are compared within this margin; tests of plain arithmetic compare exactly.
constexpr double kMlineEps = 1e-12;  // a few roundings of unit-sized values
using testing::kInf;

// Each coordinate gets its own check, so a failure in x does not hide one in y. The argument v is
// evaluated twice and must have no side effects.
#define EXPECT_VEC2(v, X, Y)       \
  do {                             \
    EXPECT_NEAR((v).x, (X), kMlineEps); \
    EXPECT_NEAR((v).y, (Y), kMlineEps); \
  } while (0)

// Keeps everything but the elements from the standard style. An offset's place in the list becomes
// its element index, which is what cuts and pieces refer to.
MLineStyle style_with(std::vector<double> offsets) {
  MLineStyle s = standard_mline_style();
  s.elements.clear();
  for (double o : offsets) s.elements.push_back(MLineElement{o, Color::by_layer(), "ByLayer"});
  return s;
}

// A miter is the step from a vertex to the point of an element at offset 1, on the left of the
// path. At a corner it lies at distance 1 from both segments: going +x then +y, the left normals
// are (0, 1) and (-1, 0), and (-1, 1) has a dot product of 1 with each.
TEST(MLineMiters, CornersCapsAndDegenerateTurns) {
  struct Case {
    const char* what;
    std::size_t n;
    std::vector<Vec2> d;
    bool closed;
    // Angles at the two ends of an open path, pi/2 being square. At 45 degrees the miter keeps its
    // height of 1 and slides along the path by cot 45° = 1: forwards at the start, (1, 1), and
    // backwards at the end, (-1, 1).
    double alpha, beta;
    std::vector<Vec2> want;
  };
  // A turn of 179 degrees would need a miter of 1 / cos(89.5°), about 115 units, which is far past
  // the limit checked below.
  const double hairpin = 179 * kPi / 180;
  // An open path has n - 1 directions, a closed one n. A zero direction takes no part: both copies
  // of a repeated point get the same miter, from the nearest real segments or the end angle. An
  // exact reversal has no corner to meet at and uses the incoming segment's normal; with no
  // direction at all the path counts as running along +x.
  const Case cases[] = {
      {"square ends", 2, {{1, 0}}, false, kPi / 2, kPi / 2, {{0, 1}, {0, 1}}},
      {"45 degree start", 2, {{1, 0}}, false, kPi / 4, kPi / 2, {{1, 1}, {0, 1}}},
      {"45 degree end", 2, {{1, 0}}, false, kPi / 2, kPi / 4, {{0, 1}, {-1, 1}}},
      {"right angle", 3, {{1, 0}, {0, 1}}, false, kPi / 2, kPi / 2, {{0, 1}, {-1, 1}, {-1, 0}}},
      {"turns back", 3, {{1, 0}, {-1, 0}}, false, kPi / 2, kPi / 2, {{0, 1}, {0, 1}, {0, -1}}},
      {"zero-length middle segment", 4, {{1, 0}, {0, 0}, {0, 1}}, false, kPi / 2, kPi / 2,
       {{0, 1}, {-1, 1}, {-1, 1}, {-1, 0}}},
      {"no segments", 1, {}, false, kPi / 2, kPi / 2, {{0, 1}}},
      {"all segments zero", 2, {{0, 0}}, false, kPi / 2, kPi / 2, {{0, 1}, {0, 1}}},
      {"end point repeated", 3, {{1, 0}, {0, 0}}, false, kPi / 2, kPi / 4, {{0, 1}, {-1, 1}, {-1, 1}}},
      {"start point repeated", 3, {{0, 0}, {1, 0}}, false, kPi / 4, kPi / 2, {{1, 1}, {1, 1}, {0, 1}}},
      {"closed square", 4, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, true, kPi / 4, kPi / 4,
       {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}},
      {"hairpin", 3, {{1, 0}, {std::cos(hairpin), std::sin(hairpin)}}, false, kPi / 2, kPi / 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Vec2> m = mline_vertex_miters(c.n, c.d, c.closed, c.alpha, c.beta);
    // Must stop the test on a wrong count, since m is indexed up to n below.
    ASSERT_EQ(m.size(), c.n);
    if (c.want.empty()) {  // the hairpin: stretched, but only 20 times
      EXPECT_NEAR(geom::length(m[1]), 20.0, 1e-9);
      continue;
    }
    for (std::size_t i = 0; i < c.n; ++i) {
      SCOPED_TRACE(i);
      EXPECT_VEC2(m[i], c.want[i].x, c.want[i].y);
    }
  }
}

// The standard offsets are 0.5 and -0.5. Top moves the largest to 0, giving 0 and -1; Bottom moves
// the smallest there, giving 1 and 0; Zero leaves them alone. The scale multiplies afterwards, so
// Top at 2 gives 0 and -2, and a NaN scale acts as 1.
TEST(MLineOffsets, JustificationAndScale) {
  struct Case {
    MLineJustification j;
    double scale;
    std::vector<double> want;
  };
  for (const Case& c : {Case{MLineJustification::Top, 1, {0, -1}}, Case{MLineJustification::Top, 2, {0, -2}},
                        Case{MLineJustification::Zero, 2, {1, -1}}, Case{MLineJustification::Bottom, 1, {1, 0}},
                        Case{MLineJustification::Bottom, NAN, {1, 0}}}) {
    MLine ml = new_mline(standard_mline_style(), {{0, 0}, {1, 0}}, false, c.j, c.scale);
    EXPECT_EQ(mline_element_offsets(ml), c.want) << int(c.j) << " scale " << c.scale;
  }
}

TEST(MLineGeometry, NewMlineCopiesStyleAndMakesPlainVertices) {
  MLineStyle s = style_with({1, 0});
  s.name = "WALL";
  MLine ml = new_mline(s, {{1, 2}, {3, 4}}, true, MLineJustification::Zero, 3);
  EXPECT_EQ(ml.style, "WALL");
  // The multiline carries the whole style, not just its name, and geometry is drawn from this
  // copy: the overflow test below changes caps through def alone.
  EXPECT_EQ(ml.def, s);
  ASSERT_EQ(ml.vertices.size(), 2u);
  EXPECT_EQ(ml.vertices[1].p, (Vec3{3, 4, 0}));
  EXPECT_TRUE(ml.vertices[1].cuts.empty());
  EXPECT_TRUE(ml.closed && !ml.no_start_caps && !ml.no_end_caps);
}

TEST(MLineGeometry, CutsHideStretchesOfOneElement) {
  struct Case {
    const char* what;
    // Element index, then the two ends of the hidden stretch, measured along the segment.
    std::vector<MLineCut> cuts;
    std::vector<std::pair<double, double>> visible;  // x ranges of element 0
  };
  // Cuts are put in order, clamped to the segment and merged before the gaps between them are
  // drawn. In the overlapping case 2 to 4 and 3 to 6 become 2 to 6, so with 8 to 9 also hidden, 0
  // to 2, 6 to 8 and 9 to 10 remain.
  const Case cases[] = {
      {"middle cut splits", {{0, 3, 5}}, {{0, 3}, {5, 10}}},
      {"reversed cut", {{0, 5, 3}}, {{0, 3}, {5, 10}}},
      {"past both ends hides all", {{0, -5, 20}}, {}},
      {"overlapping cuts merge", {{0, 2, 4}, {0, 3, 6}, {0, 8, 9}}, {{0, 2}, {6, 8}, {9, 10}}},
      {"non-finite end ignored", {{0, 2, kInf}, {0, NAN, 3}}, {{0, 10}}},
      {"other element's cut", {{1, 2, 4}}, {{0, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The path starts at x = 0 and runs along +x, so a distance along the segment is also an x
    // coordinate.
    MLine ml = new_mline(style_with({0, -1}), {{0, 0}, {10, 0}}, false, MLineJustification::Zero, 1);
    // Cuts sit on the vertex where their segment starts.
    ml.vertices[0].cuts = c.cuts;
    std::vector<std::pair<double, double>> got;
    for (const MLinePiece& p : mline_geometry(ml).pieces)
      if (p.element == 0) got.emplace_back(p.start.x, p.end.x);
    // Compares the order too: pieces of an element come out along the path.
    EXPECT_EQ(got, c.visible);
  }
}

// Where an arc piece passes half way: tells which way a cap bulges.
Vec2 arc_middle(const geom::Segment& s) {
  // Throws if the segment is not an arc, which fails the calling test.
  const auto& a = std::get<geom::ArcSegment>(s).arc;
  // The segment's ccw flag plays no part: the arc's own angles fix where it lies, and the flag
  // only gives the direction of travel.
  double sweep = geom::arc_sweep(a.start_angle, a.end_angle);
  double m = a.start_angle + sweep / 2;
  return a.center + Vec2{std::cos(m), std::sin(m)} * a.radius;
}

// Four elements over two segments give the 8 pieces. The corner at (10, 0) has the miter (-1, 1),
// so its joint runs from offset 2 at (8, 2) to offset -2 at (12, -2).
TEST(MLineGeometry, CapsBulgeOutwardsAndJointsCrossInnerVertices) {
  MLineStyle s = style_with({2, 1, -1, -2});
  s.start_caps = {true, true, true, kPi / 2};
  // Only the second flag is set, and the end gets only its outer arc.
  s.end_caps = {false, true, false, kPi / 2};
  s.joints = true;
  MLine ml = new_mline(s, {{0, 0}, {10, 0}, {10, 10}}, false, MLineJustification::Zero, 1);
  const MLineGeometry g = mline_geometry(ml);
  EXPECT_EQ(g.pieces.size(), 8u);
  // Start: the line across, the outer arc, the inner arc; end: the outer arc; one joint.
  ASSERT_EQ(g.segments.size(), 5u);
  const auto& cap = std::get<geom::LineGeom>(g.segments[0]);
  EXPECT_VEC2(cap.start, 0, 2);
  EXPECT_VEC2(cap.end, 0, -2);
  EXPECT_VEC2(arc_middle(g.segments[1]), -2, 0);
  EXPECT_NEAR(std::get<geom::ArcSegment>(g.segments[2]).arc.radius, 1, kMlineEps);
  EXPECT_VEC2(arc_middle(g.segments[2]), -1, 0);
  // Both outer arcs run from the first element to the last. At the start that is (0, 2) by way of
  // (-2, 0) to (0, -2), counter-clockwise; at the end (8, 10) by way of (10, 12) to (12, 10),
  // clockwise.
  EXPECT_TRUE(std::get<geom::ArcSegment>(g.segments[1]).ccw);
  EXPECT_FALSE(std::get<geom::ArcSegment>(g.segments[3]).ccw);
  EXPECT_VEC2(arc_middle(g.segments[3]), 10, 12);  // beyond the end, which runs up +y
  const auto& joint = std::get<geom::LineGeom>(g.segments[4]);
  EXPECT_VEC2(joint.start, 8, 2);
  EXPECT_VEC2(joint.end, 12, -2);
  EXPECT_TRUE(g.fill.empty());

  ml.no_start_caps = ml.no_end_caps = true;
  // Suppressing the caps leaves the joint, which belongs to an inner vertex.
  EXPECT_EQ(mline_geometry(ml).segments.size(), 1u);
  EXPECT_EQ(mline_curves(ml).size(), 9u);  // pieces, then the joint
}

// An open band is one ring, out along the first element and back along the last. A closed band has
// a hole, so it takes two rings, one for each side.
TEST(MLineGeometry, FillRingsFollowTheOutermostElements) {
  MLineStyle s = style_with({0.5, -0.5});
  s.fill = Color::index(3);
  MLine open = new_mline(s, {{0, 0}, {4, 0}}, false, MLineJustification::Zero, 1);
  const MLineGeometry g = mline_geometry(open);
  ASSERT_EQ(g.fill.size(), 1u);
  ASSERT_EQ(g.fill[0].size(), 4u);
  EXPECT_VEC2(g.fill[0][0], 0, 0.5);
  EXPECT_VEC2(g.fill[0][1], 4, 0.5);
  EXPECT_VEC2(g.fill[0][2], 4, -0.5);
  EXPECT_VEC2(g.fill[0][3], 0, -0.5);

  MLine closed = new_mline(s, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true, MLineJustification::Zero, 1);
  const MLineGeometry c = mline_geometry(closed);
  ASSERT_EQ(c.fill.size(), 2u);
  EXPECT_VEC2(c.fill[0][0], 0.5, 0.5);    // left of the path: inside the square
  EXPECT_VEC2(c.fill[1][0], -0.5, -0.5);  // right: outside
  EXPECT_EQ(c.pieces.size(), 8u);         // four segments, the closing one included
  EXPECT_TRUE(c.segments.empty());        // no caps on a closed multiline
}

TEST(MLineGeometry, DegenerateInputDrawsNothingOrStaysFinite) {
  MLineStyle one = style_with({0});
  one.start_caps = one.end_caps = {true, true, true, kPi / 2};
  one.joints = true;
  const MLineGeometry g = mline_geometry(new_mline(one, {{0, 0}, {1, 0}, {1, 1}}, false, MLineJustification::Zero, 1));
  EXPECT_EQ(g.pieces.size(), 2u);
  EXPECT_TRUE(g.segments.empty());  // one element: no cap line, arcs or joints

  const MLineStyle s = standard_mline_style();
  // One point that is not finite empties the whole result, not just the segments touching it.
  EXPECT_EQ(mline_geometry(new_mline(s, {{0, 0}, {kInf, 0}}, false, MLineJustification::Top, 1)), MLineGeometry{});
  EXPECT_EQ(mline_geometry(new_mline(s, {{0, 0}, {NAN, 0}}, false, MLineJustification::Top, 1)), MLineGeometry{});
  EXPECT_EQ(mline_geometry(new_mline(s, {{0, 0}}, false, MLineJustification::Top, 1)), MLineGeometry{});
  EXPECT_TRUE(mline_geometry(new_mline(s, {{0, 0}, {0, 0}}, false, MLineJustification::Top, 1)).pieces.empty());
  // A repeated end point adds no stub between its copies and no joint across the end;
  // a repeated inner point keeps a joint at each copy.
  MLineStyle joints = s;
  joints.joints = true;
  // Without caps, whatever is left in segments must be a joint.
  joints.start_caps = joints.end_caps = MLineCaps{};
  const MLineGeometry ends =
      mline_geometry(new_mline(joints, {{0, 0}, {0, 0}, {5, 0}, {5, 0}}, false, MLineJustification::Zero, 1));
  EXPECT_EQ(ends.pieces.size(), 2u);
  EXPECT_TRUE(ends.segments.empty());
  EXPECT_EQ(mline_geometry(new_mline(joints, {{0, 0}, {5, 0}, {5, 0}, {5, 5}}, false, MLineJustification::Zero, 1))
                .segments.size(),
            2u);

  // Offsets that overflow leave out what they cannot place, never a NaN.
  MLine huge = new_mline(style_with({1, -1}), {{0, 0}, {1, 0}, {1, 1}}, false, MLineJustification::Top, 1e308);
  // Top justification puts the second element at -2 times 1e308, which overflows to minus
  // infinity, while the first stays at 0. The caps would have to reach that second element.
  huge.def.start_caps = {true, true, false, kPi / 2};
  EXPECT_EQ(mline_geometry(huge).pieces.size(), 2u);  // the element on the vertex line
  for (const geom::Segment& seg : mline_curves(huge))
    std::visit(
        [](const auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, geom::LineGeom>)
            EXPECT_TRUE(geom::is_finite(v.start) && geom::is_finite(v.end));
          else
            EXPECT_TRUE(std::isfinite(v.arc.radius) && geom::is_finite(v.arc.center));
        },
        seg);
}

TEST(MLineVertices, EqualityComparesPointsAndCutsExactly) {
  MLine a;
  a.vertices = {{{0, 0, 1}, {{0, 1, 2}}}};
  MLine b = a;
  EXPECT_EQ(EntityKind(a), EntityKind(b));
  b.vertices[0].cuts[0].end = 2.5;
  EXPECT_NE(EntityKind(a), EntityKind(b));
  a.vertices[0].p.z = NAN;
  // Equality compares the numbers themselves, so a NaN coordinate makes an entity differ even from
  // itself.
  EXPECT_NE(EntityKind(a), EntityKind(a));
}

TEST(GeometrySteps, ElementPointsWrapAndDefaultMissingValues) {
  const std::vector<Vec2> p{{0, 0}, {10, 0}}, m{{0, 1}, {0, 2}};
  const std::vector<double> off{3};
  // Element 0 at vertex indices 1 up to, not including, 4. Each point is vertex + offset × miter:
  // index 1 gives (10, 0) + 3 × (0, 2) = (10, 6).
  const std::vector<Vec2> got = mline_element_points(p, m, 2, off, 0, 1, 4);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (Vec2{10, 6}));
  EXPECT_EQ(got[1], (Vec2{0, 3}));  // index 2 wraps to vertex 0
  EXPECT_EQ(mline_element_points(p, m, 2, off, 5, 0, 2), p);  // no such element: offset 0
  // With no vertices there is nothing to wrap around, so the result is empty although a range was
  // asked for.
  EXPECT_TRUE(mline_element_points(p, m, 0, off, 0, 0, 2).empty());
}

TEST(GeometrySteps, ControlValuesAtGrevilleParameters) {
  // Clamped cubic with one inner knot: Greville abscissae 0, 1/6, 1/2, 5/6, 1.
  const std::vector<double> k{0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  // Each value is 10 + 6 × the mean of three successive knots. For the second, (0 + 0 + 0.5) / 3 =
  // 1/6, which gives 11.
  const std::vector<double> v = spline_control_values(k, 3, 0, 1, 1, 10, 6, 0, 5);
  const double want[] = {10, 11, 13, 15, 16};
  ASSERT_EQ(v.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(v[i], want[i], kMlineEps) << i;
  // Knots past the list read as the end value; the result is kept within the range.
  EXPECT_EQ(spline_control_values(std::vector<double>{0, 2}, 1, 0, 1, 5, 0, 1, 0, 3),
            (std::vector<double>{1, 1, 1}));
  // Keeping a value within a range must not turn a NaN bound into an ordinary number.
  EXPECT_TRUE(std::isnan(spline_control_values(k, 3, 0, NAN, 1, 0, 1, 0, 1)[0]));
}

TEST(GeometrySteps, LeaderPathsEndAtTheLandingAndSmoothOnlyLongPaths) {
  const Vec2 landing{10, 0};
  // Leader points lose their z, and the landing is appended as the last point. The second leader
  // thus has three points, enough to be smoothed.
  auto paths = multileader_leader_paths({{{0, 0, 5}}, {{0, 5, 0}, {5, 8, 0}}}, landing, true);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], (std::vector<Vec2>{{0, 0}, landing}));  // two points: never smoothed
  // The exact count depends on the fit, so only a clear growth from three points is asked for,
  // along with unmoved ends.
  ASSERT_GT(paths[1].size(), 10u);
  EXPECT_VEC2(paths[1].front(), 0, 5);
  EXPECT_VEC2(paths[1].back(), 10, 0);
  EXPECT_EQ(multileader_leader_paths({{{0, 5, 0}, {5, 8, 0}}}, landing, false)[0],
            (std::vector<Vec2>{{0, 5}, {5, 8}, landing}));
  // Points that all coincide are fitted like any others, and the fit is that one point;
  // a path with a point that is not finite stays as it is.
  EXPECT_EQ(multileader_leader_paths({{{10, 0, 0}, {10, 0, 0}}}, landing, true)[0], (std::vector<Vec2>{landing}));
  // Three is the two given points plus the landing, with nothing added by a fit.
  EXPECT_EQ(multileader_leader_paths({{{NAN, 0, 0}, {3, 0, 0}}}, landing, true)[0].size(), 3u);
}

}  // namespace
}  // namespace quodra::doc
