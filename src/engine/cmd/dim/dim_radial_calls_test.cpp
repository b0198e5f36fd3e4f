// The structured calls of radius, diameter, arc length and jogged radius dimensions.
#include <cmath>

#include <fmt/format.h>

#include "engine/cmd/dim/dim_arc_geometry.h"
#include "engine/cmd/dim/dim_radial_geometry.h"
#include "engine/cmd/dim/dim_radial_test_support.h"

namespace quodra::engine::testing {
namespace {

using Dim = DimRadialFixture;

// The 3-4-5 triangle gives whole numbers: radius 5, diameter 10.
TEST_F(Dim, RadiusAndDiameterFromCentreAndPoint) {
  const HandlerResult r = call("dimradius", Json{{"center", {0, 0}}, {"point", {3, 4}}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::Dimension& rd = dim_of(r);
  EXPECT_TRUE(std::holds_alternative<doc::DimKind::Radius>(rd.kind.v));
  expect_near(rd.defpt, {0, 0}, "defpt");
  expect_near(rd.p15, {3, 4}, "p15");
  EXPECT_NEAR(rd.measurement, 5, 1e-12);
  EXPECT_EQ(rd.style, "Standard");

  // The centre is now a string and the point an object, where the radius call used arrays, so
  // three spellings of a point are covered.
  const HandlerResult d = call("dimdiameter", Json{{"center", "0,0"}, {"point", {{"x", 3}, {"y", 4}}}});
  ASSERT_TRUE(d) << d.error().text();
  const doc::Dimension& dd = dim_of(d);
  EXPECT_TRUE(std::holds_alternative<doc::DimKind::Diameter>(dd.kind.v));
  expect_near(dd.defpt, {-3, -4}, "defpt");
  expect_near(dd.p15, {3, 4}, "p15");
  EXPECT_NEAR(dd.measurement, 10, 1e-12);
}

// Both calls take the centre and radius from the circle; only the direction to the circle point
// differs.
TEST_F(Dim, RadiusOfACircleTowardItsTextOrAt45Degrees) {
  const doc::Handle c = circle({1, 1}, 2);
  const HandlerResult plain = call("dimradius", Json{{"handle", hex(c)}});
  ASSERT_TRUE(plain) << plain.error().text();
  // Radius 2 times 0.7071 is the square root of 2 on each axis, added to the centre (1, 1).
  expect_near(dim_of(plain).p15, {1 + std::sqrt(2.0), 1 + std::sqrt(2.0)}, "p15 at 45°");
  EXPECT_FALSE(dim_of(plain).user_text_pos);

  // The `handles` list is accepted in place of a single `handle`. From (1, 1) toward (10, 1) the
  // direction is (1, 0), so the point is 1 + 2 = 3 along x.
  const HandlerResult at = call("dimradius", Json{{"handles", {hex(c)}}, {"at", {10, 1}}});
  ASSERT_TRUE(at) << at.error().text();
  const doc::Dimension& d = dim_of(at);
  expect_near(d.p15, {3, 1}, "p15");
  expect_near(d.text_mid, {10, 1}, "textMid");
  EXPECT_TRUE(d.user_text_pos);

  // An arc's sweep plays no part: the point lies toward `at` even off the arc.
  const doc::Handle a = arc({0, 0}, 5, 0, geom::kPi / 2);
  // Direction (-1, 0) times radius 5 gives (-5, 0), on the side the quarter arc does not cover;
  // the far end is its mirror image.
  const HandlerResult off = call("dimdiameter", Json{{"handle", hex(a)}, {"at", {-10, 0}}});
  ASSERT_TRUE(off) << off.error().text();
  expect_near(dim_of(off).p15, {-5, 0}, "p15");
  expect_near(dim_of(off).defpt, {5, 0}, "defpt");
}

// Each bad call has to fail with its exact message and before anything is added to the drawing.
TEST_F(Dim, BadRadialInputLeavesTheDrawingAlone) {
  const doc::Handle c = circle({0, 0}, 2), zero = circle({5, 5}, 0), l = line({0, 0}, {1, 0});
  // `message` holds only the part after the common prefix, which the loop below puts in front
  // together with the command id.
  struct Case {
    const char* id;
    Json args;
    const char* message;
  };
  // A handle that finds nothing gives the same message as one of the wrong kind. A zero radius and
  // an `at` on the centre also end alike, since both put the circle point on the centre. For
  // dimjogged a NaN coordinate counts as a missing point.
  const Case cases[] = {
      {"dimradius", Json{{"center", {0, 0}}}, "`handle` of a circle/arc, or {center, point}"},
      {"dimradius", Json{{"handle", hex(l)}}, "object is not a circle or arc"},
      {"dimdiameter", Json{{"handle", "FFFF"}}, "object is not a circle or arc"},
      {"dimradius", Json{{"handle", hex(c)}, {"at", {0, 0}}}, "`point` must differ from `center`"},
      {"dimradius", Json{{"handle", hex(zero)}}, "`point` must differ from `center`"},
      {"dimdiameter", Json{{"center", {1, 1}}, {"point", {1, 1}}}, "`point` must differ from `center`"},
      {"dimarc", Json{{"at", {1, 1}}}, "`handle` of an arc is required"},
      {"dimarc", Json{{"handle", hex(c)}, {"at", {1, 1}}}, "object is not an arc"},
      {"dimarc", Json{{"handle", hex(c)}}, "`at` ([x, y]) is required"},
      {"dimjogged", Json{{"at", {1, 1}}}, "`handle` of an arc or circle is required"},
      {"dimjogged", Json{{"handle", hex(l)}, {"centerOverride", {1, 1}}, {"at", {1, 1}}}, "object is not a circle or arc"},
      {"dimjogged", Json{{"handle", hex(c)}, {"at", {1, 1}}}, "`centerOverride` ([x, y]) is required"},
      {"dimjogged", Json{{"handle", hex(c)}, {"centerOverride", {9, 9}}, {"at", "nan,1"}}, "`at` ([x, y]) is required"},
      {"dimjogged", Json{{"handle", hex(c)}, {"centerOverride", {9, 9}}, {"at", {0, 0}}}, "`at` must differ from the centre"},
      {"dimjogged", Json{{"handle", hex(zero)}, {"centerOverride", {9, 9}}, {"at", {1, 1}}}, "`at` must differ from the centre"},
  };
  // Taken after the test objects are made and compared once after the loop, so a dimension left
  // behind by any one of the failed calls would show.
  const std::size_t before = dimension_count();
  for (const Case& c : cases) {
    const HandlerResult r = call(c.id, c.args);
    ASSERT_FALSE(r) << c.id << " " << c.args.dump();
    EXPECT_EQ(r.error().text(), fmt::format("invalid parameters for `{}`: {}", c.id, c.message)) << c.args.dump();
  }
  EXPECT_EQ(dimension_count(), before);
}

TEST_F(Dim, ArcLengthOfAnArcWithNormalisedAngles) {
  // The radius of -2 is measured as 2, and the start angle of -π/2 becomes 3π/2, which puts the
  // first end at (0, -2). The sweep is π, so the length is 2 · π.
  const doc::Handle a = arc({0, 0}, -2, -geom::kPi / 2, geom::kPi / 2);
  const HandlerResult r = call("dimarc", Json{{"handle", hex(a)}, {"at", {3, 0}}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::Dimension& d = dim_of(r);
  EXPECT_TRUE(std::holds_alternative<doc::DimKind::ArcLength>(d.kind.v));
  expect_near(d.p13, {0, -2}, "p13 at 3π/2");
  expect_near(d.p14, {0, 2}, "p14");
  expect_near(d.p15, {0, 0}, "p15");
  expect_near(d.defpt, {3, 0}, "defpt");
  EXPECT_NEAR(d.measurement, 2 * geom::kPi, 1e-9);  // a half circle of radius 2
}

// Three calls on one circle: a location outside it, one inside it with a typed jog and text, and a
// jog that cannot be read.
TEST_F(Dim, JoggedRadiusPlacesItsJogAndText) {
  const doc::Handle c = circle({0, 0}, 5);
  const HandlerResult out = call("dimjogged", Json{{"handle", hex(c)}, {"centerOverride", {20, 20}}, {"at", {10, 0}}});
  ASSERT_TRUE(out) << out.error().text();
  const doc::Dimension& d = dim_of(out);
  EXPECT_TRUE(std::holds_alternative<doc::DimKind::Radius>(d.kind.v));
  expect_near(d.p15, {5, 0}, "chord point");
  ASSERT_TRUE(d.marks.jogged);
  expect_near(d.marks.jogged->center, {20, 20}, "shown centre");
  // With no `jog` given it falls halfway between the chord point (5, 0) and the shown centre (20,
  // 20): (12.5, 10).
  expect_near(d.marks.jogged->jog, {12.5, 10}, "jog");
  expect_near(d.text_mid, {10, 0}, "text");
  EXPECT_TRUE(d.user_text_pos);
  EXPECT_NEAR(d.measurement, 5, 1e-12);

  // The location (3, 0) lies inside the circle. The chord point is still pushed out to (5, 0), but
  // the text position is not marked as set by the user.
  const HandlerResult in = call("dimjogged", Json{{"handle", hex(c)}, {"centerOverride", {20, 20}}, {"at", {3, 0}},
                                                  {"jog", "1,2"}, {"text", "R<>"}});
  ASSERT_TRUE(in) << in.error().text();
  const doc::Dimension& e = dim_of(in);
  expect_near(e.p15, {5, 0}, "chord point");
  expect_near(e.marks.jogged->jog, {1, 2}, "typed jog");
  EXPECT_FALSE(e.user_text_pos);
  EXPECT_EQ(e.text, "R<>");

  // An unreadable `jog` counts as absent and does not fail the call. Chord point (0, 5) and shown
  // centre (0, 20) give the halfway point (0, 12.5).
  const HandlerResult bad_jog =
      call("dimjogged", Json{{"handle", hex(c)}, {"centerOverride", {0, 20}}, {"at", {0, 10}}, {"jog", "abc"}});
  ASSERT_TRUE(bad_jog);
  expect_near(dim_of(bad_jog).marks.jogged->jog, {0, 12.5}, "default jog");
}

// The step count is read after the circle is made, so the difference belongs to the dimension call
// alone.
TEST_F(Dim, EachCallIsOneUndoStep) {
  const doc::Handle c = circle({0, 0}, 5);
  const std::size_t steps = doc().undo.steps.size();
  ASSERT_TRUE(call("dimradius", Json{{"handle", hex(c)}, {"at", {8, 0}}}));
  EXPECT_EQ(doc().undo.steps.size(), steps + 1);
}

}  // namespace
}  // namespace quodra::engine::testing

namespace quodra::engine::testing {
namespace {

// Calls the geometry helpers directly, so their results are seen without the checks the structured
// calls make first.
TEST_F(Dim, RadialBuilderAndPartialArcs) {
  // The builder does not refuse a location on the centre: it returns a dimension whose circle
  // point is the centre. Callers that must not create one have to check beforehand.
  const doc::Dimension at_centre = new_radial_dimension(s, false, {{1, 1}, 2}, {1, 1});
  expect_near(at_centre.p15, {1, 1}, "no direction: the centre");
  const doc::Dimension dia = new_radial_dimension(s, true, {{0, 0}, 5}, {10, 0});
  expect_near(dia.defpt, {-5, 0}, "far end");
  expect_near(dia.p15, {5, 0}, "near end");
  expect_near(dia.text_mid, {10, 0}, "text");
  EXPECT_TRUE(dia.user_text_pos);

  // (arc start, arc end, first point's angle, second point's angle, cut start, cut end)
  struct Case {
    double start, end, a, b, cut_start, cut_end;
  };
  // With q at 45°, an arc from 0 to 2q is a quarter circle.
  const double q = geom::kPi / 4;
  // In the first row 3q is 45° past the end but 135° from the start, so it becomes 2q. In the
  // second, 7q is 45° short of the start and becomes 0. In the third, the point at 0 counts as 2π
  // and so comes after the one at π; the cut runs from π to 0.
  const Case cases[] = {
      {0, 2 * q, q, 3 * q, q, 2 * q},             // the second point snaps to the nearer end
      {0, 2 * q, 7 * q, q, 0, q},                 // 7π/4 lies nearer the start
      {0, 0, 0, 4 * q, 4 * q, 0},                 // a full circle: its start point counts as a full turn
  };
  for (const Case& c : cases) {
    const DimArc arc{{0, 0}, 10, c.start, c.end};
    // Turns an angle into a point on the arc's own circle, centre (0, 0) and radius 10.
    const auto on = [](double angle) { return geom::Vec2{10 * std::cos(angle), 10 * std::sin(angle)}; };
    const std::optional<DimArc> cut = partial_arc(arc, on(c.a), on(c.b));
    ASSERT_TRUE(cut) << c.a << " " << c.b;
    EXPECT_NEAR(cut->start, c.cut_start, 1e-12);
    EXPECT_NEAR(cut->end, c.cut_end, 1e-12);
  }
  // Both points beyond the same end come to one place.
  EXPECT_FALSE(partial_arc(DimArc{{0, 0}, 10, 0, 2 * q}, {0, -10}, {-1, -10}));
}

}  // namespace
}  // namespace quodra::engine::testing
