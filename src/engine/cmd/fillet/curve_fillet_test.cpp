// Fillets where an ellipse or a spline takes part, and the cut of each at its contact.
#include <cmath>

#include "engine/cmd/fillet/curve_fillet.h"
#include "engine/cmd/fillet/fillet_test_support.h"
#include "geom/ellipse.h"
#include "geom/spline_construction.h"
#include "geom/spline_sampling.h"
#include "geom/spline_eval.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using geom::Vec2;

// Checks fillets with ellipses and splines in two ways: through the fillet command on a drawing,
// and by calling the cut function directly. The command tests add objects, call fillet with two
// handles and two picks, then read the stored entities back and measure how far the arc's centre
// lies from each curve. That distance must equal the radius, which proves tangency without fixing
// the exact contact. Refused calls must leave the drawing pointer unchanged.
const std::string kKinds =
    "Fillet works on lines, arcs, circles, elliptical arcs and splines (and polylines with the Polyline option).";

struct Curves : testing::FilletFixture {
  // Distance from p to the nearest point of the stored curve.
  double ellipse_distance(Handle h, Vec2 p) {
    // Measured on the entity read back from the drawing, so a cut made by the command is part of
    // what is tested.
    const doc::Ellipse e = kind_of<doc::Ellipse>(h);
    const geom::EllipseGeom g{{e.center.x, e.center.y}, {e.major.x, e.major.y}, e.ratio, e.start, e.end};
    const double t = *geom::ellipse_closest_param(g, p);
    const Vec2 m = g.major_axis, n{-m.y * g.ratio, m.x * g.ratio};
    // The ellipse point is rebuilt from its parameter: major axis times cosine plus minor axis
    // times sine, the minor axis being the major one turned a quarter and scaled by the ratio.
    return geom::length(g.center + m * std::cos(t) + n * std::sin(t) - p);
  }
  double spline_distance(Handle h, Vec2 p) {
    const geom::Spline sp = kind_of<doc::Spline>(h);
    return geom::length(geom::spline_point_at(sp, geom::spline_closest_parameter(sp, p)) - p);
  }
};

// The ellipse reaches up to y = 5 and the line lies at y = 8, a gap of 3, which is exactly the
// diameter of the arc. The one centre that fits is therefore (0, 6.5), directly above the top of
// the ellipse.
TEST_F(Curves, EllipseAndLineMeetATangentArc) {
  Handle e = add(doc::Ellipse{{0, 0, 0}, {10, 0, 0}, 0.5, 0, geom::kTau});
  Handle l = line(-20, 8, 20, 8);
  auto r = call("fillet", {{"h1", hex(e)}, {"p1", {-3, 4.9}}, {"h2", hex(l)}, {"p2", {-10, 8}}, {"radius", 1.5}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::Arc arc = kind_of<doc::Arc>(handle_of((*r)["arc"]));
  const Vec2 c{arc.center.x, arc.center.y};
  EXPECT_NEAR(arc.radius, 1.5, 1e-12);
  EXPECT_NEAR(8 - c.y, 1.5, 1e-6);
  EXPECT_NEAR(ellipse_distance(e, c), 1.5, 1e-6);
  // A whole ellipse is not cut; the line keeps its picked left part.
  EXPECT_EQ(kind_of<doc::Ellipse>(e).end, geom::kTau);
  // The line touches the arc straight above its centre, so the cut end has the centre's x.
  EXPECT_NEAR(kind_of<doc::Line>(l).b.x, c.x, 1e-6);
}

// The spline is picked near its start and the line near its top, so the spline keeps the piece
// from (0, 0) up to the contact.
TEST_F(Curves, SplineIsCutBackToItsContact) {
  Handle sp = add(geom::spline_from_control_points({{0, 0}, {5, 5}, {10, 0}, {15, 5}}, 3));
  Handle l = line(12, -10, 12, 20);
  auto r = call("fillet", {{"h1", hex(sp)}, {"p1", {3, 2}}, {"h2", hex(l)}, {"p2", {12, 15}}, {"radius", 1}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::Arc arc = kind_of<doc::Arc>(handle_of((*r)["arc"]));
  const Vec2 c{arc.center.x, arc.center.y};
  // The centre may lie on either side of the line, at x = 11 or x = 13; the absolute value accepts
  // both.
  EXPECT_NEAR(std::abs(c.x - 12), 1, 1e-6);
  EXPECT_NEAR(spline_distance(sp, c), 1, 1e-6);
  // The kept start part now ends at the contact, one radius from the arc's centre.
  const geom::Spline cut = kind_of<doc::Spline>(sp);
  // The domain is read from the cut spline, since its upper limit is now the contact's parameter.
  const auto [lo, hi] = geom::spline_domain(cut);
  EXPECT_NEAR(geom::length(geom::spline_point_at(cut, lo) - Vec2{0, 0}), 0, 1e-9);
  EXPECT_NEAR(geom::length(geom::spline_point_at(cut, hi) - c), 1, 1e-6);
}

// Same shapes as the first test but with half an ellipse, which could be cut. It must stay equal
// to its copy, and the line must still end at x = 20.
TEST_F(Curves, TrimOffOnlyAddsTheArc) {
  Handle e = add(doc::Ellipse{{0, 0, 0}, {10, 0, 0}, 0.5, 0, M_PI});
  Handle l = line(-20, 8, 20, 8);
  const doc::Ellipse was = kind_of<doc::Ellipse>(e);
  auto r = call("fillet", {{"h1", hex(e)}, {"p1", {-3, 4.9}}, {"h2", hex(l)}, {"p2", {-10, 8}}, {"radius", 1.5},
                           {"trim", false}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(kind_of<doc::Ellipse>(e), was);
  EXPECT_EQ(kind_of<doc::Line>(l).b.x, 20);
  EXPECT_NEAR(kind_of<doc::Arc>(handle_of((*r)["arc"])).radius, 1.5, 1e-12);
}

TEST_F(Curves, RefusalsLeaveTheDrawingAsItWas) {
  Handle e = add(doc::Ellipse{{0, 0, 0}, {10, 0, 0}, 0.5, 0, geom::kTau});
  Handle far = line(100, 0, 100, 10);
  // A line of length 1e-13 is below the 1e-12 limit for a carrier, so it is refused like an
  // unsupported kind.
  Handle dot = line(5, 5, 5, 5 + 1e-13);
  Handle pl = polyline({{0, 20}, {10, 20}, {10, 30}}, false);
  Handle sp = add(geom::spline_from_control_points({{0, -20}, {5, -15}, {10, -20}}, 2));
  struct Case {
    Handle h1, h2;
    double radius;
    std::string message;
  };
  // The line at x = 100 is 90 away from the ellipse, so neither radius 0 nor radius 1 finds a
  // contact. The case with radius -1 uses the same pair and shows that the radius is checked
  // before the search.
  const Case cases[] = {
      {e, e, 1, "Cannot fillet an object to itself."},
      {e, far, 0, "The objects do not intersect."},
      {e, far, 1, "No fillet of that radius fits these objects."},
      {e, far, -1, "The fillet radius must be zero or more."},
      {e, dot, 1, kKinds},
      {sp, pl, 1, "A polyline fillets or chamfers with a line, or with another segment of itself."},
      {sp, add(doc::Point{{1, 1, 0}}), 1, kKinds},
  };
  const DrawingPtr before = doc().drawing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Taken again for each case; the same pointer afterwards means that no edit was made, not
    // merely that the content is equal.
    const DrawingPtr now = doc().drawing;
    auto r = call("fillet", {{"h1", hex(c.h1)}, {"p1", {9, 1}}, {"h2", hex(c.h2)}, {"p2", {100, 5}}, {"radius", c.radius}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), c.message);
    EXPECT_EQ(doc().drawing, now);
  }
  (void)before;
}

TEST(CurveCut, EllipticalArcsKeepThePickedSideOrGrow) {
  const doc::Ellipse half{{0, 0, 0}, {4, 0, 0}, 0.5, 0, M_PI};
  // Points on the half ellipse with semi-axes 4 and 2, by parameter, so picks and contacts lie
  // exactly on the curve.
  auto at = [&](double t) { return Vec2{4 * std::cos(t), 2 * std::sin(t)}; };
  struct Case {
    const char* what;
    double contact, pick;
    double start, end;
    Vec2 tangent;  // unit tangent pointing away from the kept part
  };
  // At pi/2 the curve runs towards negative x. Keeping the start gives (-1, 0) and keeping the end
  // reverses it to (1, 0); at angle 0 it runs upwards, so keeping the end gives (0, -1).
  const Case cases[] = {
      {"kept from the start to the contact", M_PI / 2, M_PI / 4, 0, M_PI / 2, {-1, 0}},
      {"kept from the contact to the end", M_PI / 2, 3 * M_PI / 4, M_PI / 2, M_PI, {1, 0}},
      {"grown at the end just past it", 3.3, M_PI / 2, 0, 3.3, {0, 0}},
      {"a contact on the start keeps the whole arc", 0, M_PI / 4, 0, M_PI, {0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<FilletTrim> cut = cut_curve_at_fillet(half, at(c.pick), c.contact, at(c.contact));
    ASSERT_TRUE(cut && cut->geometry);
    const doc::Ellipse got = *cut->geometry->get_if<doc::Ellipse>();
    EXPECT_NEAR(got.start, c.start, 1e-12);
    EXPECT_NEAR(got.end, c.end, 1e-12);
    // A zero tangent in the table means the direction is not checked for that case.
    if (c.tangent.x != 0 || c.tangent.y != 0) {
      EXPECT_NEAR(cut->direction->x, c.tangent.x, 1e-12);
      EXPECT_NEAR(cut->direction->y, c.tangent.y, 1e-12);
    }
  }
  // A whole ellipse and a closed spline stay as they are.
  const doc::Ellipse whole{{0, 0, 0}, {4, 0, 0}, 0.5, 0, geom::kTau};
  EXPECT_FALSE(cut_curve_at_fillet(whole, {4, 0}, 1, at(1))->geometry);
  geom::Spline closed = geom::spline_from_control_points({{0, 0}, {5, 5}, {10, 0}}, 2);
  // Setting the flag is enough: the cut looks at it before the knots, the pick or the parameter.
  closed.closed = true;
  EXPECT_FALSE(cut_curve_at_fillet(closed, {0, 0}, 0.5, {5, 2.5})->geometry);
}

}  // namespace
}  // namespace quodra::engine
