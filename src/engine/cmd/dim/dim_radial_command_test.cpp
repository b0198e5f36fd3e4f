// The typed radius, diameter, jogged radius, angular and arc length commands.
#include <cmath>

#include "engine/canvas_input/canvas_input.h"
#include "engine/cmd/dim/dim_radial_test_support.h"
#include "engine/pick/picking.h"
#include "engine/session/session_picks.h"

namespace quodra::engine::testing {
namespace {

using DimTyped = DimRadialFixture;

// The prompt's text and keywords.
std::string asked(Session& s) {
  // Text and keywords are joined with spaces so that one comparison checks both; an empty string
  // means no prompt is active.
  std::optional<Prompt> p = active_prompt(s);
  if (!p) return "";
  std::string out = p->text;
  for (const std::string& k : p->keywords) out += " " + k;
  return out;
}

// Returns the last dimension in model space order, which these tests take to be the newest, or
// null if there is none.
const doc::Dimension* last_dimension(const doc::Drawing& d) {
  const doc::Dimension* found = nullptr;
  d.model.for_each([&](const doc::Entity& e) {
    if (const auto* dim = e.kind.get_if<doc::Dimension>()) found = dim;
  });
  return found;
}

// Runs both commands on one circle, with a missed pick, a typed text and a cancelled run along the
// way.
TEST_F(DimTyped, RadiusAndDiameterOfAPickedCircle) {
  circle({0, 0}, 5);
  type("dimradius");
  EXPECT_EQ(asked(s), "Select arc or circle");
  point({20, 20});  // nothing there
  EXPECT_EQ(last_echo(), "Object selected is not a circle or arc.");
  point({5, 0});
  EXPECT_EQ(asked(s), "Specify dimension line location Mtext Text Angle");
  // The keyword opens the text entry, which takes the next typed line; the point after that is the
  // location again.
  type("T");
  EXPECT_EQ(asked(s), "Enter dimension text (<> = measurement)");
  type("<> mm");
  point({10, 0});
  EXPECT_FALSE(command_running());
  const doc::Dimension* r = last_dimension(drawing());
  ASSERT_TRUE(r);
  EXPECT_TRUE(std::holds_alternative<doc::DimKind::Radius>(r->kind.v));
  expect_near(r->defpt, {0, 0}, "defpt");
  expect_near(r->p15, {5, 0}, "p15");
  expect_near(r->text_mid, {10, 0}, "textMid");
  EXPECT_TRUE(r->user_text_pos);
  EXPECT_EQ(r->text, "<> mm");
  EXPECT_NEAR(r->measurement, 5, 1e-12);

  type("dimdiameter");
  // The circle is picked at its bottom, yet the result depends only on the location (-10, 0): near
  // end (-5, 0), far end (5, 0).
  point({0, -5});
  point({-10, 0});
  const doc::Dimension* d = last_dimension(drawing());
  ASSERT_TRUE(std::holds_alternative<doc::DimKind::Diameter>(d->kind.v));
  expect_near(d->defpt, {5, 0}, "defpt");
  expect_near(d->p15, {-5, 0}, "p15");
  // The text typed for the radius belonged to that command object and does not carry over.
  EXPECT_EQ(d->text, "");

  type("dimradius");
  point({0, 5});
  // Enter at the location step drops the picked circle, so the count stays at the two dimensions
  // made before.
  input(CommandInput::enter());
  EXPECT_FALSE(command_running());
  EXPECT_EQ(dimension_count(), 2u);
}

// Of two circles under one point, the one chosen from the selection-cycling list is the
// one measured; a plain pick there afterwards is an ordinary pick again.
TEST_F(DimTyped, CircleChosenFromTheCyclingListIsMeasured) {
  // The circles touch at (5, 0), so a pick there can find either.
  const doc::Handle a = circle({0, 0}, 5), b = circle({10, 0}, 5);
  // Asks which circle a plain pick finds instead of assuming it; the test then chooses the other
  // one, so the two outcomes cannot be confused.
  const std::optional<doc::Handle> plain = pick_object_at_point(s, 5, 0);
  ASSERT_TRUE(plain);
  const doc::Handle other = *plain == a ? b : a;
  const geom::Vec2 other_centre = other == a ? geom::Vec2{0, 0} : geom::Vec2{10, 0};
  type("dimradius");
  // Choosing from the list also hands the pick to the running command, which has therefore already
  // moved on to the location.
  ASSERT_TRUE(choose_cycled_object(s, other, geom::Vec2{5, 0}));
  EXPECT_EQ(asked(s), "Specify dimension line location Mtext Text Angle");
  point({5, 20});
  ASSERT_FALSE(command_running());
  expect_near(last_dimension(drawing())->defpt, other_centre, "defpt");
  // The choice is used up by the command; if it stayed, the next pick at this point would get the
  // same circle again.
  EXPECT_FALSE(s.pick_context);

  type("dimradius");
  point({5, 0});
  point({5, -20});
  // The expected centre is the reverse of `other_centre`: the circle an ordinary pick finds.
  expect_near(last_dimension(drawing())->defpt, other == a ? geom::Vec2{10, 0} : geom::Vec2{0, 0}, "defpt");
}

// Follows the four steps in order, then repeats them with a location that cannot give a dimension.
TEST_F(DimTyped, JoggedRadiusAsksForCentreLocationAndJog) {
  circle({0, 0}, 5);
  type("dimjogged");
  point({5, 0});
  EXPECT_EQ(asked(s), "Specify center location override");
  point({20, 20});
  EXPECT_EQ(asked(s), "Specify dimension line location Mtext Text Angle");
  point({10, 0});
  EXPECT_EQ(asked(s), "Specify jog location");
  // Differs from the default halfway point (12.5, 10), so the check below proves that the typed
  // jog was used.
  point({12, 8});
  EXPECT_FALSE(command_running());
  const doc::Dimension* d = last_dimension(drawing());
  ASSERT_TRUE(d && d->marks.jogged);
  expect_near(d->p15, {5, 0}, "p15");
  expect_near(d->marks.jogged->center, {20, 20}, "shown centre");
  expect_near(d->marks.jogged->jog, {12, 8}, "jog");
  expect_near(d->text_mid, {10, 0}, "text");

  // A location on the centre ends the command without a dimension.
  type("dimjogged");
  point({0, 5});
  point({20, 20});
  // The centre is accepted as a location and the jog is still asked for; only the last point
  // brings the command to its end without a dimension.
  point({0, 0});
  point({3, 3});
  EXPECT_FALSE(command_running());
  EXPECT_EQ(dimension_count(), 1u);
}

TEST_F(DimTyped, AngleBetweenTwoPickedLinesIsAttachedToThem) {
  // The lines lie on the two axes but stop short of the origin, so the vertex comes from extending
  // them.
  const doc::Handle a = line({2, 0}, {10, 0}), b = line({0, 2}, {0, 10});
  type("dimangular");
  EXPECT_EQ(asked(s), "Select arc, circle, line");
  point({6, 0});
  EXPECT_EQ(asked(s), "Select second line");
  point({0, 6});
  EXPECT_EQ(asked(s), "Specify dimension arc line location Mtext Text Angle Quadrant");
  point({5, 5});
  EXPECT_FALSE(command_running());
  const doc::Dimension* d = last_dimension(drawing());
  ASSERT_TRUE(d);
  EXPECT_TRUE(std::holds_alternative<doc::DimKind::Angular>(d->kind.v));
  expect_near(d->p14, {10, 0}, "first leg");
  expect_near(d->defpt, {0, 10}, "second leg");
  expect_near(d->p16, {5, 5}, "arc location");
  // Two entries for each line, the first line's before the second's.
  ASSERT_EQ(d->assoc.size(), 4u);
  EXPECT_EQ(d->assoc[0].handle, a);
  EXPECT_EQ(d->assoc[3].handle, b);
  EXPECT_NEAR(d->measurement, geom::kPi / 2, 1e-12);

  // A parallel second line is passed over and the next line takes its place; three lines
  // were picked, so the dimension is built from its three points.
  line({0, 5}, {10, 5});
  type("dimangular");
  point({6, 0});
  point({6, 5});
  EXPECT_EQ(asked(s), "Select second line");
  point({0, 6});
  point({5, 5});
  const doc::Dimension* three = last_dimension(drawing());
  // The pointers are compared so that the earlier dimension cannot pass for the new one.
  ASSERT_TRUE(three && three != d);
  EXPECT_TRUE(std::holds_alternative<doc::DimKind::Angular3P>(three->kind.v));
  expect_near(three->p15, {0, 0}, "vertex");
}

// Enter at the first prompt switches from picking objects to giving a vertex and two end points.
TEST_F(DimTyped, AngleFromThreePointsHeldToAQuadrant) {
  type("dimangular");
  input(CommandInput::enter());
  EXPECT_EQ(asked(s), "Specify angle vertex");
  point({0, 0});
  EXPECT_EQ(asked(s), "Specify first angle endpoint");
  point({5, 0});
  EXPECT_EQ(asked(s), "Specify second angle endpoint");
  point({0, 5});
  type("Q");
  EXPECT_EQ(asked(s), "Specify quadrant");
  point({1, 1});
  // The distance from the vertex is 5, from the 3-4-5 triangle. The expected point is 5 along the
  // 45° middle of the quadrant, not the mirrored point (3, 4).
  point({-3, -4});  // on the far side: moved to the quadrant's side at the same distance
  EXPECT_FALSE(command_running());
  const doc::Dimension* d = last_dimension(drawing());
  ASSERT_TRUE(d);
  EXPECT_TRUE(std::holds_alternative<doc::DimKind::Angular3P>(d->kind.v));
  expect_near(d->p15, {0, 0}, "vertex");
  expect_near(d->defpt, {5 / std::sqrt(2.0), 5 / std::sqrt(2.0)}, "arc location");
  EXPECT_NEAR(d->measurement, geom::kPi / 2, 1e-12);
}

// An arc supplies its whole angle from one pick, while a circle supplies only the vertex and the
// first end.
TEST_F(DimTyped, AngleOfAnArcOrFromACirclePoint) {
  arc({0, 0}, 5, 0, geom::kPi / 3);
  circle({20, 0}, 2);
  type("dimangular");
  point({5, 0});
  point({8, 3});
  const doc::Dimension* d = last_dimension(drawing());
  ASSERT_TRUE(d);
  EXPECT_NEAR(d->measurement, geom::kPi / 3, 1e-12);

  type("dimangular");
  point({22, 0});  // the circle: its centre and the picked point, then the second end
  // Seen from the centre (20, 0), the ends (22, 0) and (20, 2) are a quarter turn apart.
  point({20, 2});
  point({23, 3});
  d = last_dimension(drawing());
  expect_near(d->p15, {20, 0}, "vertex");
  expect_near(d->p13, {22, 0}, "first end");
  EXPECT_NEAR(d->measurement, geom::kPi / 2, 1e-12);

  type("dimangular");
  point({40, 40});
  EXPECT_EQ(last_echo(), "*Invalid selection*");
  // The refused pick leaves the command running, so it is cancelled to finish the test.
  input(CommandInput::cancel());
}

TEST_F(DimTyped, ArcLengthOverAPartOfTheArc) {
  arc({0, 0}, 10, 0, geom::kPi / 2);
  type("dimarc");
  EXPECT_EQ(asked(s), "Select arc or polyline arc segment");
  point({30, 30});
  EXPECT_EQ(last_echo(), "Select an arc.");
  // The point at 0.3 radians is on the arc but at neither end; it only selects the arc and does
  // not limit the part measured.
  point({10 * std::cos(0.3), 10 * std::sin(0.3)});
  EXPECT_EQ(asked(s), "Specify arc length dimension location Mtext Text Angle Partial");
  type("P");
  EXPECT_EQ(asked(s), "Specify first point for arc length dimension");
  point({10 * std::cos(geom::kPi / 4), 10 * std::sin(geom::kPi / 4)});
  EXPECT_EQ(asked(s), "Specify second point for arc length dimension");
  // 135° is 45° beyond the arc's end and 135° from its start, so it becomes the end at 90°. From
  // 45° to 90° at radius 10 the length is 10 · π/4.
  point({10 * std::cos(3 * geom::kPi / 4), 10 * std::sin(3 * geom::kPi / 4)});  // snaps to the end
  point({12, 12});
  EXPECT_FALSE(command_running());
  const doc::Dimension* d = last_dimension(drawing());
  ASSERT_TRUE(d);
  EXPECT_TRUE(std::holds_alternative<doc::DimKind::ArcLength>(d->kind.v));
  expect_near(d->p13, {10 * std::cos(geom::kPi / 4), 10 * std::sin(geom::kPi / 4)}, "start");
  expect_near(d->p14, {0, 10}, "end");
  EXPECT_NEAR(d->measurement, 10 * geom::kPi / 4, 1e-9);

  type("dimarc");
  point({10, 0});
  type("P");
  // At about -58° and -32° both points are closest to the start at 0° and fall together there,
  // which is refused with a message while the command goes on.
  point({5, -8});  // both off the arc, nearer its start
  point({8, -5});
  EXPECT_EQ(last_echo(), "The two points must be different.");
  input(CommandInput::cancel());
}

TEST_F(DimTyped, ArcLengthOfAPolylineArcSegment) {
  doc::LwPolyline p;
  p.vertices = {geom::PolyVertex{{0, 0}}, geom::PolyVertex{{10, 0}}, geom::PolyVertex{{10, 10}}};
  // A bulge is the tangent of a quarter of the arc's angle, so 1 means 180°. The positive sign
  // turns it counter-clockwise about (10, 5) with radius 5, through the point (15, 5) picked
  // below.
  p.vertices[1].bulge = 1;  // a half circle from (10, 0) to (10, 10)
  add(std::move(p));
  type("dimarc");
  point({15, 5});
  point({20, 5});
  const doc::Dimension* d = last_dimension(drawing());
  ASSERT_TRUE(d);
  // Half a circle of radius 5 is 5 · π; the straight first segment of length 10 is not counted.
  EXPECT_NEAR(d->measurement, 5 * geom::kPi, 1e-9);
}

}  // namespace
}  // namespace quodra::engine::testing
