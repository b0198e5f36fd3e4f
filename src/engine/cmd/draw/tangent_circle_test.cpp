// Tangent circles: the solvers, the structured calls and the picks of the
// command.
#include <gtest/gtest.h>

#include <cmath>

#include "doc/header_vars.h"
#include "doc/header_write.h"
#include "engine/cmd/draw/draw_test_support.h"
#include "engine/cmd/draw/tangent_circle_command.h"
#include "geom/tangent_circles.h"

namespace quodra::engine {
namespace {

using namespace draw_test;
using geom::CircleGeom;
using geom::TangentLine;

// Checks tangent circles at four levels: the geometry solvers on bare curves, the curve taken from
// an entity near a point, the structured calls by handle, and the command as typed. The first two
// levels need no session, while the others draw their lines first and then read the circles back
// from model space. Expected centres follow from lines along the axes, so a radius r in the first
// quadrant's corner means the centre (r, r). Where a solver has several solutions, the pick points
// decide which one is expected.
TEST(TangentCircles, Solvers) {
  // Two parallel lines have no circle of any radius.
  EXPECT_FALSE(geom::tangent_tangent_radius_circle({TangentLine{{0, 0}, {10, 0}}, {5, 0}},
                                                   {TangentLine{{0, 10}, {10, 10}}, {5, 10}}, 5));
  // The lines cross at a right angle, so a circle would exist for an ordinary radius; only the
  // tiny radius can make this result empty.
  EXPECT_FALSE(geom::tangent_tangent_radius_circle({TangentLine{{0, 0}, {10, 0}}, {5, 0}},
                                                   {TangentLine{{0, 0}, {0, 10}}, {0, 5}}, 1e-9));
  // The corner of two lines: the circle in the quadrant of the picks.
  auto c = geom::tangent_tangent_radius_circle({TangentLine{{0, 0}, {10, 0}}, {3, 0}},
                                               {TangentLine{{0, 0}, {0, 10}}, {0, 3}}, 2);
  // Four circles of radius 2 touch both axes, centred at (2, 2), (-2, 2), (-2, -2) and (2, -2).
  // The picks (3, 0) and (0, 3) leave only the first.
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->center.x, 2, 1e-9);
  EXPECT_NEAR(c->center.y, 2, 1e-9);
  // Both picks lie beyond the ends of the defining segments, so this also shows that a TangentLine
  // counts as endless and that its two points only give its direction.
  auto d = geom::tangent_tangent_radius_circle({TangentLine{{0, 0}, {10, 0}}, {-3, 0}},
                                               {TangentLine{{0, 0}, {0, 10}}, {0, -3}}, 2);
  ASSERT_TRUE(d);
  EXPECT_NEAR(d->center.x, -2, 1e-9);
  EXPECT_NEAR(d->center.y, -2, 1e-9);
  // A line and a circle of the same radius: the circle touching both on the
  // near side.
  auto e =
      geom::tangent_tangent_radius_circle({TangentLine{{-10, 0}, {10, 0}}, {3, 0}}, {CircleGeom{{0, 5}, 1}, {1, 5}}, 2);
  ASSERT_TRUE(e);
  EXPECT_NEAR(e->center.y, 2, 1e-9);
  // The distance 3 is the sum of the radii 2 and 1, so the circles touch from outside. Together
  // with y = 2 it puts the centre at (0, 2).
  EXPECT_NEAR(std::hypot(e->center.x, e->center.y - 5), 3, 1e-9);

  // Three sides of a square: the circle of radius 1 inside it.
  auto t =
      geom::tangent_three_objects_circle({TangentLine{{0, 0}, {2, 0}}, {1, 0}}, {TangentLine{{0, 0}, {0, 2}}, {0, 1}},
                                         {TangentLine{{2, 0}, {2, 2}}, {2, 1}});
  // The sides x = 0 and x = 2 force radius 1 and centre x = 1, which leaves y = 1 or y = -1 for
  // touching y = 0; the picks at height 1 settle on the upper one.
  ASSERT_TRUE(t);
  EXPECT_NEAR(t->center.x, 1, 1e-6);
  EXPECT_NEAR(t->center.y, 1, 1e-6);
  EXPECT_NEAR(t->radius, 1, 1e-6);
  // Three parallel lines at heights 0, 1 and 2: a circle can touch two of them but not the third.
  EXPECT_FALSE(geom::tangent_three_objects_circle({TangentLine{{0, 0}, {1, 0}}, {0, 0}},
                                                  {TangentLine{{0, 1}, {1, 1}}, {0, 1}},
                                                  {TangentLine{{0, 2}, {1, 2}}, {0, 2}}));
}

// A line of no length and objects without a line or circle give no curve; a
// polyline gives the segment nearest the pick, an arc segment as its whole
// circle.
TEST(TangentCircles, CurveNearThePoint) {
  auto curve = [](doc::EntityKind k, geom::Vec2 p) {
    return tangent_curve_near_point(doc::Entity{{}, {}, std::move(k)}, p);
  };
  EXPECT_FALSE(curve(doc::Line{{1, 1, 0}, {1, 1, 0}}, {1, 1}));
  EXPECT_FALSE(curve(doc::Point{{0, 0, 0}}, {0, 0}));
  // The stored radius is -4 and the curve must carry its magnitude, 4. The pick plays no part for
  // an arc, since it has just one circle to offer.
  auto arc = curve(doc::Arc{{2, 3, 0}, -4, 0, 1}, {0, 0});
  ASSERT_TRUE(arc && std::holds_alternative<CircleGeom>(*arc));
  EXPECT_EQ(std::get<CircleGeom>(*arc).radius, 4);
  doc::LwPolyline pl;
  // Bulge 1 on the second vertex makes the half circle from (10, 0) to (10, 10), with centre (10,
  // 5), radius 5 and its far point at (15, 5).
  pl.vertices = {{{0, 0}}, {{10, 0}, 1}, {{10, 10}}};  // a straight run, then a half circle
  // This pick is 1 away from the straight run and about 5.1 from the nearest point of the half
  // circle, (10, 0).
  auto near_line = curve(pl, {5, -1});
  ASSERT_TRUE(near_line && std::holds_alternative<TangentLine>(*near_line));
  EXPECT_EQ(std::get<TangentLine>(*near_line).b, (geom::Vec2{10, 0}));
  // Here the half circle is 1 away, at (15, 5), while the straight run ends more than 7 away.
  auto near_bulge = curve(pl, {16, 5});
  ASSERT_TRUE(near_bulge && std::holds_alternative<CircleGeom>(*near_bulge));
  EXPECT_NEAR(std::get<CircleGeom>(*near_bulge).center.y, 5, 1e-9);
}

TEST(TangentCircleCalls, HandlesPicksAndMessages) {
  Session s = drawing_session();
  auto l1 = call(s, "line", R"({"points": [[0,0],[10,0]]})");
  auto l2 = call(s, "line", R"({"points": [[0,0],[0,10]]})");
  auto l3 = call(s, "line", R"({"points": [[6,0],[6,10]]})");
  // A solid has a valid handle but no line or circle to touch, so it reaches the refusal of the
  // object's kind and not the one for an unknown handle.
  auto text = call(s, "solid", R"({"points": [[20,20],[21,20],[20,21]]})");
  ASSERT_TRUE(l1 && l2 && l3 && text);
  std::string a = (*l1)["handles"][0], b = (*l2)["handles"][0], c = (*l3)["handles"][0], so = (*text)["handles"][0];
  // A null error means the call must succeed, and only then are cx, cy and r compared.
  struct Case {
    std::string id, args;
    const char* error;
    double cx, cy, r;
  };
  // The lines are y = 0, x = 0 and x = 6, so the circle touching all three has radius 3 and centre
  // (3, 3). In the last case both the solid and the absent h3 are grounds for refusal, and the
  // expected text fixes that the absent argument is reported first.
  const Case cases[] = {
      {"circle.ttr", R"({"h1": ")" + a + R"(", "p1": [3,0], "h2": ")" + b + R"(", "p2": [0,3], "radius": 2})", nullptr,
       2, 2, 2},
      {"circle.ttr", R"({"h1": ")" + a + R"(", "p1": [3,0], "h2": ")" + b + R"(", "p2": [0,3], "radius": 0})",
       "Circle does not exist.", 0, 0, 0},
      {"circle.ttr", R"({"p1": [3,0]})", "invalid parameters for `circle.ttr`: `h1` is required", 0, 0, 0},
      {"circle.ttr", R"({"h1": ")" + so + R"(", "p1": [20,20], "h2": ")" + b + R"(", "p2": [0,3], "radius": 1})",
       "Select a line, circle, arc or polyline segment.", 0, 0, 0},
      {"circle.ttt",
       R"({"h1": ")" + a + R"(", "p1": [3,0], "h2": ")" + b + R"(", "p2": [0,3], "h3": ")" + c + R"(", "p3": [6,3]})",
       nullptr, 3, 3, 3},
      {"circle.ttt", R"({"h1": ")" + a + R"(", "p1": [3,0], "h2": ")" + b + R"(", "p2": [0,3]})",
       "invalid parameters for `circle.ttt`: `h3` is required", 0, 0, 0},
      {"circle.ttt", R"({"h1": ")" + so + R"(", "p1": [20,20], "h2": ")" + b + R"(", "p2": [0,3]})",
       "invalid parameters for `circle.ttt`: `h3` is required", 0, 0, 0},
  };
  for (const Case& k : cases) {
    // The cases share one drawing and circles pile up in it, so each is judged by the change in
    // the count; a refused call must add none.
    std::size_t before = model_of<doc::Circle>(s).size();
    HandlerResult r = run_command_handler(s, k.id, Json::parse(k.args));
    EXPECT_EQ(r ? std::string("ok") : r.error().text(), k.error ? k.error : "ok") << k.args;
    std::vector<doc::Circle> circles = model_of<doc::Circle>(s);
    ASSERT_EQ(circles.size(), before + (k.error ? 0 : 1)) << k.args;
    if (k.error) continue;
    EXPECT_NEAR(circles.back().center.x, k.cx, 1e-6) << k.args;
    EXPECT_NEAR(circles.back().center.y, k.cy, 1e-6) << k.args;
    EXPECT_NEAR(circles.back().radius, k.r, 1e-6) << k.args;
  }
}

TEST(TangentCircleCommand, TypedPicks) {
  Session s = drawing_session();
  ASSERT_TRUE(call(s, "line", R"({"points": [[0,0],[10,0]]})"));
  ASSERT_TRUE(call(s, "line", R"({"points": [[0,0],[0,10]]})"));
  ASSERT_TRUE(call(s, "line", R"({"points": [[6,0],[6,10]]})"));
  // Nothing lies under (50, 50), so the second pick is refused while the first is kept. The inputs
  // after it go on from the second pick.
  type(s, {"circle.ttr", "3,0", "50,50"});
  EXPECT_EQ(s.history.back(), "*Invalid selection*");
  type(s, {"xyz"});  // a pick step wants a point, not a word
  EXPECT_EQ(s.history.back(), "Select an object.");
  type(s, {"0,3", "2"});
  // The same construction reached through the option of CIRCLE, now with radius 1 and so centre
  // (1, 1).
  type(s, {"circle", "t", "3,0", "0,3", "1"});
  type(s, {"circle.ttt", "3,0", "0,3", "6,3"});
  std::vector<doc::Circle> circles = model_of<doc::Circle>(s);
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_NEAR(circles[0].radius, 2, 1e-9);
  EXPECT_NEAR(circles[1].center.x, 1, 1e-9);
  EXPECT_NEAR(circles[2].radius, 3, 1e-6);
  // The value is 1, from the second circle: each radius given replaces the one before, and the
  // three-pick circle of radius 3 leaves the variable alone.
  EXPECT_EQ(doc::header_real_or(s.current_document()->drawing->header, "CIRCLERAD", 0), 1);
  EXPECT_FALSE(s.running.has_value());
}

// A radius that cannot make a circle is refused at the radius prompt; the
// command stays there, and only "Circle does not exist." ends it without a
// circle.
TEST(TangentCircleCommand, RadiusStepRefusesUnusableRadii) {
  struct Case {
    std::optional<double> circlerad;
    std::string answer;
    std::string echo;
  };
  const Case cases[] = {
      {std::nullopt, "", "Value must be positive and nonzero."},
      {-2.0, "", "Value must be positive and nonzero."},
      {std::nullopt, "0", "Value must be positive and nonzero."},
      {std::nullopt, "-3", "Value must be positive and nonzero."},
      {std::nullopt, "0,10", "Value must be positive and nonzero."},  // the second pick itself
      {std::nullopt, "abc", "Requires numeric distance or second point."},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    ASSERT_TRUE(call(s, "line", R"({"points": [[0,0],[20,0]]})"));
    ASSERT_TRUE(call(s, "line", R"({"points": [[0,0],[0,20]]})"));
    // Set before the command starts, so that the empty answer meets a remembered radius of -2 and
    // is refused like a typed one.
    if (c.circlerad) doc::set_drawing_header_var(s.current_document()->drawing, "CIRCLERAD", *c.circlerad);
    type(s, {"circle.ttr", "5,0", "0,10", c.answer});
    EXPECT_EQ(s.history.back(), c.echo) << c.answer;
    ASSERT_TRUE(active_prompt(s)) << c.answer;
    EXPECT_EQ(active_prompt(s)->text, "Specify radius of circle") << c.answer;
    // A usable radius completes the circle without new picks, which shows that the refusal kept
    // both of them.
    type(s, {"2"});
    EXPECT_FALSE(s.running.has_value()) << c.answer;
    EXPECT_EQ(model_of<doc::Circle>(s).size(), 1u) << c.answer;
  }
}

}  // namespace
}  // namespace quodra::engine
