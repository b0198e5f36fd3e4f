// LENGTHEN: the rule of each kind, the structured call and the command.
#include <cmath>

#include "engine/cmd/curve/lengthen.h"
#include "engine/cmd/curve/curve_test_support.h"
#include "engine/curves/curve_helpers.h"
#include "engine/session/session.h"
#include "geom/spline_join.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using M = LengthenMode;
using testing::kPi;

// The kinds of measure are tried in turn. A measure with neither a length nor an arc gives −1,
// which no curve can have, so a comparison with an expected length fails on it.
double length_of(const doc::EntityKind& g) {
  const CurveMeasure m = measure_curve(g);
  if (const auto* l = std::get_if<CurveMeasure::Length>(&m.v)) return l->length;
  if (const auto* a = std::get_if<CurveMeasure::Arc>(&m.v)) return a->length;
  return -1;
}

// Each case runs without a session, straight through lengthen_geometry. The first table lists
// geometries that must come out, the second the exact refusal messages.
TEST(LengthenRule, LinesArcsAndPolylines) {
  // The ends differ in z so that the cases show lengths taken in plan: Delta 5 moves the end from
  // x 10 to x 15, and z stays 2.
  const doc::Line l{{0, 0, 0}, {10, 0, 2}};
  doc::LwPolyline three;
  three.vertices = {{{0, 0}}, {{3, 0}}, {{3, 4}}, {{8, 4}}};
  doc::LwPolyline three_after = three;
  three_after.vertices[3].p = {10, 4};
  struct Case {
    doc::EntityKind g;
    std::optional<geom::Vec2> pick;
    LengthenMode mode;
    doc::EntityKind want;
  };
  // The arc with radius −2 must come out with radius 2. Total 2π on radius 2 is a sweep of π. The
  // pick (2, 0) is on the start, so the end stays at π/2 and the start goes back to −π/2, written
  // as 1.5π. To{3, 7} drops square onto the line and gives (3, 0).
  const Case cases[] = {
      {l, {}, M{M::Delta{5}}, doc::Line{{0, 0, 0}, {15, 0, 2}}},
      {l, geom::Vec2{1, 0}, M{M::Delta{5}}, doc::Line{{-5, 0, 0}, {10, 0, 2}}},
      {l, geom::Vec2{5, 0}, M{M::Delta{5}}, doc::Line{{0, 0, 0}, {15, 0, 2}}},  // a tie moves the end
      {l, {}, M{M::Percent{50}}, doc::Line{{0, 0, 0}, {5, 0, 2}}},
      {l, {}, M{M::To{{3, 7}}}, doc::Line{{0, 0, 0}, {3, 0, 2}}},
      {doc::Arc{{0, 0, 0}, 2, 0, kPi / 2}, {}, M{M::DeltaAngle{kPi / 2}}, doc::Arc{{0, 0, 0}, 2, 0, kPi}},
      {doc::Arc{{0, 0, 0}, -2, 0, kPi / 2}, geom::Vec2{2, 0}, M{M::Total{2 * kPi}}, doc::Arc{{0, 0, 0}, 2, 1.5 * kPi, kPi / 2}},
      // Total 14 of a 3 + 4 + 5 polyline: only the last segment grows, to 7.
      {three, {}, M{M::Total{14}}, three_after},
  };
  for (const Case& c : cases) {
    auto got = lengthen_geometry(c.g, c.pick, c.mode);
    ASSERT_TRUE(got) << got.error().text();
    // New arc angles come from a division by the radius, so they are compared within 1e-12, while
    // the radius and all other kinds must match exactly. An arc result needs an arc in want,
    // because the pointer is used without a check.
    if (const auto* a = got->get_if<doc::Arc>()) {
      const auto& w = *c.want.get_if<doc::Arc>();
      EXPECT_EQ(a->radius, w.radius);
      EXPECT_NEAR(a->start, w.start, 1e-12);
      EXPECT_NEAR(a->end, w.end, 1e-12);
    } else {
      EXPECT_EQ(*got, c.want);
    }
  }
  struct Bad {
    doc::EntityKind g;
    LengthenMode mode;
    std::string message;
  };
  // A bulge belongs to the segment that starts at its vertex, so the one on vertex 2 curves the
  // last segment, from (3, 4) to (8, 4).
  doc::LwPolyline arc_end = three;
  arc_end.vertices[2].bulge = 0.5;
  // Delta −10 on the line of length 10 reaches exactly zero, which is refused like a negative
  // length. Percent 50 of the polyline leaves 6 of 12, but the last segment can give up only 5, so
  // that is refused too.
  const Bad bad[] = {
      {l, M{M::To{{-3, 0}}}, "Lengthening would make the object zero length or negative."},
      {l, M{M::Delta{-10}}, "Lengthening would make the object zero length or negative."},
      {l, M{M::DeltaAngle{1}}, "Angle options apply to arcs."},
      {doc::Line{{1, 1, 0}, {1, 1, 0}}, M{M::Delta{1}}, "Zero-length line."},
      {doc::Arc{{0, 0, 0}, 1, 0, 1}, M{M::TotalAngle{2 * kPi}}, "The new arc would be zero length or a full circle."},
      {three, M{M::Percent{50}}, "Lengthening would make the object zero length or negative."},
      {arc_end, M{M::Delta{1}}, "The end segment is an arc; explode the polyline or use an open line end."},
      {doc::Circle{{0, 0, 0}, 1}, M{M::Delta{1}}, "Select a line, arc, open polyline, elliptical arc or open spline."},
      {doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, geom::kTau}, M{M::Delta{1}}, "Cannot lengthen a closed ellipse."},
  };
  for (const Bad& b : bad) {
    auto got = lengthen_geometry(b.g, {}, b.mode);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text(), b.message);
  }
}

TEST(LengthenRule, EllipticalArcsAndSplinesReachTheNewLength) {
  const doc::Ellipse e{{1, 2, 0}, {4, 0, 0}, 0.5, 0.2, 2.5};
  // A circular arc of radius 3 over 2 radians, so its length is 6 and it runs from (3, 0) to about
  // (−1.25, 2.73).
  geom::Spline s = *geom::spline_from_elliptical_arc({0, 0}, {3, 0}, {0, 3}, 0, 2);
  for (const doc::EntityKind& g : {doc::EntityKind{e}, doc::EntityKind{s}}) {
    const double before = length_of(g);
    for (double d : {1.5, -1.0}) {
      // Without a pick the end changes. The pick (5, 2.3) is nearer the start of both curves,
      // about (4.92, 2.40) on the ellipse and (3, 0) on the spline, so growing and shrinking are
      // tried at each end.
      for (std::optional<geom::Vec2> pick : {std::optional<geom::Vec2>{}, std::optional<geom::Vec2>{geom::Vec2{5, 2.3}}}) {
        auto got = lengthen_geometry(g, pick, M{M::Delta{d}});
        ASSERT_TRUE(got) << got.error().text();
        // An elliptical arc has no closed formula for its length, so the result is held to a
        // tolerance relative to the length before the change.
        EXPECT_NEAR(length_of(*got), before + d, 1e-6 * before);
      }
    }
    auto total = lengthen_geometry(g, {}, M{M::Total{before * 2}});
    ASSERT_TRUE(total);
    EXPECT_NEAR(length_of(*total), before * 2, 1e-6 * before);
  }
}

// To a point: ahead of the end's tangent but nearest the curve's middle shortens the
// curve there; straight ahead of the end it extends it by the distance along the tangent.
TEST(LengthenRule, SplineToPointShortensUnlessBeyondTheEnd) {
  // Three quarters of a circle of radius 3, from (3, 0) to (0, −3), where the tangent points along
  // +x. Both targets therefore lie ahead of the end. The first is on the curve at 45 degrees and
  // cuts it to 3π/4; the second is 2 straight ahead and adds 2.
  const geom::Spline s = *geom::spline_from_elliptical_arc({0, 0}, {3, 0}, {0, 3}, 0, 1.5 * kPi);
  const double whole = 3 * 1.5 * kPi;
  const struct {
    geom::Vec2 to;
    double want;
  } cases[] = {
      {{3 * std::cos(kPi / 4), 3 * std::sin(kPi / 4)}, 3 * kPi / 4},
      {{2, -3}, whole + 2},
  };
  for (const auto& c : cases) {
    auto got = lengthen_geometry(s, {}, M{M::To{c.to}});
    ASSERT_TRUE(got) << got.error().text();
    EXPECT_NEAR(length_of(*got), c.want, 1e-6 * whole) << c.to.x << "," << c.to.y;
  }
}

struct Lengthen : testing::CurveFixture {};

TEST_F(Lengthen, StructuredCallMeasuresOrChanges) {
  Handle l = line(0, 0, 10, 0);
  Handle arc = add(doc::Arc{{0, 0, 0}, 2, 0, kPi / 2});
  // A delta that is not a number selects no change, so the call only measures: radius 2 over a
  // quarter turn gives length π, and the angle comes back in degrees.
  auto r = call("lengthen", {{"handle", hex(arc)}, {"delta", "x"}});
  ASSERT_TRUE(r);
  EXPECT_NEAR((*r)["length"].get<double>(), kPi, 1e-12);
  EXPECT_NEAR((*r)["angle"].get<double>(), 90, 1e-9);
  // With two handles and two rules given, the line, which is the first handle, is changed and
  // delta wins over total: 10 + 1 = 11, not 20.
  r = call("lengthen", {{"handles", {hex(l), hex(arc)}}, {"delta", 1}, {"total", 20}, {"pick", {9, 0}}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["length"], 11.0);
  EXPECT_EQ(line_of(l), (doc::Line{{0, 0, 0}, {11, 0, 0}}));
  // The measuring call before it must not have recorded an undo step, so the one step here belongs
  // to the change.
  EXPECT_EQ(doc().undo.steps.size(), 1u);
  lock_layer("L");
  Handle locked = line(0, 0, 1, 0, "L");
  // Taken after the locked line is added, so the last check covers just the two refused calls.
  const DrawingPtr before = doc().drawing;
  auto bad = call("lengthen", {{"handle", hex(locked)}, {"delta", 1}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text(), "The object is on a locked layer.");
  bad = call("lengthen", Json::object());
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().text().find("`handle` is required"), std::string::npos);
  EXPECT_EQ(doc().drawing, before);
}

// One run of the command changes two lines, takes both changes back with its own undo and still
// waits for input until Enter. A second run drags an end to a point.
TEST_F(Lengthen, TypedDeltaUndoAndDynamic) {
  Handle a = line(0, 0, 10, 0), b = line(0, 5, 10, 5);
  (void)submit_typed_line(s, "lengthen");
  (void)submit_typed_line(s, "5,0");
  EXPECT_EQ(last_echo(), "Current length: 10.0000");
  (void)submit_typed_line(s, "de");
  (void)submit_typed_line(s, "-2");
  (void)submit_typed_line(s, "9,0");
  (void)submit_typed_line(s, "9,5");
  // Each pick at x 9 is nearer the right end, so −2 brings that end from 10 to 8 on both lines.
  EXPECT_EQ(line_of(a), (doc::Line{{0, 0, 0}, {8, 0, 0}}));
  EXPECT_EQ(line_of(b), (doc::Line{{0, 5, 0}, {8, 5, 0}}));
  (void)submit_typed_line(s, "u");
  (void)submit_typed_line(s, "u");
  EXPECT_EQ(line_of(a), (doc::Line{{0, 0, 0}, {10, 0, 0}}));
  EXPECT_EQ(line_of(b), (doc::Line{{0, 5, 0}, {10, 5, 0}}));
  (void)submit_input(s, CommandInput::enter());
  EXPECT_FALSE(s.running);

  (void)submit_typed_line(s, "lengthen");
  (void)submit_typed_line(s, "dy");
  (void)submit_typed_line(s, "1,0");
  EXPECT_EQ(prompt(), "Specify new end point");
  (void)submit_typed_line(s, "-4,3");
  // The pick (1, 0) chose the start. The new point (−4, 3) is dropped onto the line's direction,
  // so y stays 0.
  EXPECT_EQ(line_of(a), (doc::Line{{-4, 0, 0}, {10, 0, 0}}));
  (void)submit_input(s, CommandInput::enter());
}

}  // namespace
}  // namespace quodra::engine
