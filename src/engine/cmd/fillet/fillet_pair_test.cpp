// Fillets and chamfers of two lines, arcs and circles by structured call.
#include <cmath>
#include <map>

#include "engine/cmd/fillet/fillet_ops.h"
#include "engine/cmd/fillet/fillet_test_support.h"

namespace quodra::engine {
namespace {

using doc::Handle;

// Draws objects in a fixture session, sends the fillet or chamfer command as JSON, and reads the
// stored geometry back by handle. The call returns the handle of the added arc or bevel, or null
// when the corner needed none, and the tests follow it to check the new piece as well as the two
// picked objects. The refusal cases share one drawing, so each relies on the earlier ones having
// left it untouched. The last test goes below the commands and feeds unit vectors straight to
// chamfer_angle_distances.
struct Pair : testing::FilletFixture {
  // The ends are compared in order, so a test also pins the direction of a rewritten line: the
  // kept end first, the cut point second.
  void expect_line(Handle h, double ax, double ay, double bx, double by) {
    const doc::Line l = kind_of<doc::Line>(h);
    EXPECT_NEAR(l.a.x, ax, 1e-9);
    EXPECT_NEAR(l.a.y, ay, 1e-9);
    EXPECT_NEAR(l.b.x, bx, 1e-9);
    EXPECT_NEAR(l.b.y, by, 1e-9);
  }
};

TEST_F(Pair, RoundedCornerOfTwoLines) {
  Handle a = line(-10, 0, 0, 0), b = line(0, 0, 0, 10);
  auto r = call("fillet", {{"h1", hex(a)}, {"p1", {-5, 0}}, {"h2", hex(b)}, {"p2", {0, 5}}, {"radius", 1}});
  ASSERT_TRUE(r) << r.error().text();
  expect_line(a, -10, 0, -1, 0);
  // The line was drawn from (0, 0) to (0, 10) and comes back the other way round, because a
  // trimmed line is rebuilt from its kept end toward the corner.
  expect_line(b, 0, 10, 0, 1);
  const doc::Arc arc = kind_of<doc::Arc>(handle_of((*r)["arc"]));
  // The sides meet at 90 degrees, so the setback is 1 / tan 45° = 1 and the centre lies 1 / sin
  // 45° = 1.414 from the corner along the bisector, at (-1, 1). Seen from there the tangent points
  // (-1, 0) and (0, 1) lie at 270 and 0 degrees, and the arc runs counterclockwise between them.
  EXPECT_NEAR(arc.center.x, -1, 1e-9);
  EXPECT_NEAR(arc.center.y, 1, 1e-9);
  EXPECT_NEAR(arc.radius, 1, 1e-12);
  EXPECT_NEAR(arc.start, 3 * M_PI / 2, 1e-9);
  EXPECT_NEAR(arc.end, 0, 1e-9);
}

}  // namespace
}  // namespace quodra::engine

namespace quodra::engine {
namespace {

TEST_F(Pair, CornersOfTwoLinesMeetOnThePickedSides) {
  struct Case {
    const char* what;
    double a[4], b[4];
    geom::Vec2 p1, p2;
    Json extra;  // radius or chamfer settings
    // Kept end, then cut point. For the first case the pick at (3, 0) keeps the end (5, 0), and
    // with radius 0 the cut point is the crossing itself.
    double want_a[4], want_b[4];
    bool adds;
  };
  const Case cases[] = {
      {"crossing lines, radius 0", {-5, 0, 5, 0}, {0, -5, 0, 5}, {3, 0}, {0, 4}, {{"radius", 0}},
       {5, 0, 0, 0}, {0, 5, 0, 0}, false},
      {"the far halves kept", {-5, 0, 5, 0}, {0, -5, 0, 5}, {-3, 0}, {0, -4}, {{"radius", 0}},
       {-5, 0, 0, 0}, {0, -5, 0, 0}, false},
      {"lines that fall short are extended", {-10, 0, -2, 0}, {0, 3, 0, 10}, {-5, 0}, {0, 5}, {{"radius", 0}},
       {-10, 0, 0, 0}, {0, 10, 0, 0}, false},
      {"chamfer 2 and 3", {-10, 0, 0, 0}, {0, 0, 0, 10}, {-5, 0}, {0, 5}, {{"d1", 2}, {"d2", 3}},
       {-10, 0, -2, 0}, {0, 10, 0, 3}, true},
      {"chamfer 0 and 0 adds nothing", {-10, 0, 0, 0}, {0, 0, 0, 10}, {-5, 0}, {0, 5}, {{"d1", 0}},
       {-10, 0, 0, 0}, {0, 10, 0, 0}, false},
      {"chamfer length 2 at 45 degrees", {-10, 0, 0, 0}, {0, 0, 0, 10}, {-5, 0}, {0, 5},
       {{"length", 2}, {"angle", 45}}, {-10, 0, -2, 0}, {0, 10, 0, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Handle a = line(c.a[0], c.a[1], c.a[2], c.a[3]), b = line(c.b[0], c.b[1], c.b[2], c.b[3]);
    Json args = c.extra;
    args.update(Json{{"h1", hex(a)}, {"p1", {c.p1.x, c.p1.y}}, {"h2", hex(b)}, {"p2", {c.p2.x, c.p2.y}}});
    // A case without a radius is a chamfer, so each fillet case must name its radius even when it
    // is 0.
    const bool chamfer = !args.contains("radius");
    auto r = call(chamfer ? "chamfer" : "fillet", args);
    ASSERT_TRUE(r) << r.error().text();
    expect_line(a, c.want_a[0], c.want_a[1], c.want_a[2], c.want_a[3]);
    expect_line(b, c.want_b[0], c.want_b[1], c.want_b[2], c.want_b[3]);
    const Json& made = (*r)[chamfer ? "line" : "arc"];
    EXPECT_EQ(!made.is_null(), c.adds);
    if (chamfer && c.adds) {
      const doc::Line bevel = kind_of<doc::Line>(handle_of(made));
      // The bevel has to start on the first object's cut point and end on the second's, which ties
      // d1 to the first pick and d2 to the second.
      EXPECT_NEAR(geom::length(geom::Vec2{bevel.a.x, bevel.a.y} - geom::Vec2{c.want_a[2], c.want_a[3]}), 0, 1e-9);
      EXPECT_NEAR(geom::length(geom::Vec2{bevel.b.x, bevel.b.y} - geom::Vec2{c.want_b[2], c.want_b[3]}), 0, 1e-9);
    }
  }
}

TEST_F(Pair, TrimOffKeepsBothObjectsAndAddsThePieceOnTheFirstObjectsLayer) {
  Handle a = line(-10, 0, 0, 0, "Walls"), b = line(0, 0, 0, 10, "Doors");
  auto r = call("fillet", {{"h1", hex(a)}, {"p1", {-5, 0}}, {"h2", hex(b)}, {"p2", {0, 5}}, {"radius", 2}, {"trim", false}});
  ASSERT_TRUE(r) << r.error().text();
  // With trim off the lines are cut and then put back from the copies taken beforehand. The second
  // line must therefore run from (0, 0) to (0, 10) again, not from its kept end as after a trim.
  expect_line(a, -10, 0, 0, 0);
  expect_line(b, 0, 0, 0, 10);
  EXPECT_EQ(entity(handle_of((*r)["arc"]))->common.layer, "Walls");
}

TEST_F(Pair, RefusalsLeaveTheDrawingAsItWas) {
  struct Case {
    const char* command;
    Json args;  // h1/h2 filled in below from the named objects
    std::string first, second;
    std::string message;
  };
  // A point and a zero-length line both get this message: the line has no direction, so it is not
  // taken as a line at all.
  const std::string kinds =
      "Fillet works on lines, arcs, circles, elliptical arcs and splines (and polylines with the Polyline option).";
  // The short lines are 3 long and meet at a right angle, so radius 50 would need a setback of 50.
  // The slanted line leaves the corner at 135 degrees to the other, and 135 + 100 passes 180, so
  // no triangle is left for the chamfer.
  const Case cases[] = {
      {"fillet", {{"radius", 0}}, "parallel1", "parallel2", "Lines are parallel."},
      {"fillet", {{"radius", 1}}, "parallel1", "parallel2", "Lines are parallel."},
      {"chamfer", {{"d1", 1}}, "parallel1", "parallel2", "Lines are parallel."},
      {"fillet", {{"radius", 50}}, "short1", "short2", "Radius is too large."},
      {"chamfer", {{"d1", 50}}, "short1", "short2", "The chamfer distances are too large."},
      {"fillet", {{"radius", 1}}, "short1", "short1", "Cannot fillet an object to itself."},
      {"fillet", {{"radius", 1}}, "short1", "point", kinds},
      {"fillet", {{"radius", 1}}, "short1", "dot", kinds},
      {"fillet", {{"radius", -1}}, "short1", "short2", "The fillet radius must be zero or more."},
      {"fillet", {{"radius", 1}}, "short1", "locked", "The object is on a locked layer."},
      {"chamfer", {{"d1", 1}}, "short1", "arc",
       "CHAMFER works on lines (and polylines with the Polyline option); it cannot chamfer arcs, circles, ellipses or "
       "splines."},
      {"chamfer", {{"length", 1}, {"angle", 100}}, "slant", "short2", "The chamfer angle does not fit this corner."},
      {"fillet", {{"radius", 1}}, "short1", "missing", "no such object"},
      {"chamfer", {{"d1", 1}}, "short1", "missing", "no such object"},
  };
  lock_layer("Fixed");
  std::map<std::string, Handle> named{
      {"parallel1", line(0, 20, 10, 20)}, {"parallel2", line(0, 25, 10, 25)}, {"short1", line(-3, 0, 0, 0)},
      {"short2", line(0, 0, 0, 3)},       {"point", add(doc::Point{{1, 1, 0}})}, {"dot", line(5, 5, 5, 5)},
      {"locked", line(0, 0, 0, 3, "FIXED")}, {"arc", add(doc::Arc{{0, 0, 0}, 2, 0, 1})},
      {"slant", line(-3, -3, 0, 0)},      {"missing", Handle{0xFFFFFF}}};
  // Taken after the layer is locked and the objects are added, so that any later difference comes
  // from a refused command.
  const DrawingPtr before = doc().drawing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Json args = c.args;
    args.update(Json{{"h1", hex(named[c.first])}, {"p1", {-1, 0}}, {"h2", hex(named[c.second])}, {"p2", {0, 1}}});
    auto r = call(c.command, args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), c.message);
    EXPECT_EQ(doc().drawing, before);
  }
}

TEST_F(Pair, LineAndCircleGetATangentArcAndOnlyTheLineChanges) {
  Handle c = add(doc::Circle{{0, 0, 0}, 5});
  Handle l = line(-20, 8, 20, 8);
  auto r = call("fillet", {{"h1", hex(l)}, {"p1", {-10, 8}}, {"h2", hex(c)}, {"p2", {-4, 3}}, {"radius", 2}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(kind_of<doc::Circle>(c).radius, 5);
  const doc::Arc arc = kind_of<doc::Arc>(handle_of((*r)["arc"]));
  EXPECT_NEAR(arc.radius, 2, 1e-9);
  // The centre is 2 from the line and 5 + 2 = 7 from the origin. That puts it at y = 6 and x =
  // -√(49 - 36), about -3.61, the negative root being the one on the side of the picks.
  EXPECT_NEAR(std::abs(arc.center.y - 8), 2, 1e-9);                      // tangent to the line
  EXPECT_NEAR(std::hypot(arc.center.x, arc.center.y), 7, 1e-9);          // outside the circle
  EXPECT_LT(arc.center.x, 0);
  const doc::Line cut = kind_of<doc::Line>(l);
  EXPECT_NEAR(cut.a.x, -20, 1e-9);  // the picked left part remains, ending at the tangent point
  EXPECT_NEAR(cut.b.x, arc.center.x, 1e-9);
}

TEST_F(Pair, AnArcIsLengthenedToATangentPointBeyondItsEnd) {
  // A quarter arc from 0 to 90 degrees about the origin, radius 10, and a line below it.
  Handle a = add(doc::Arc{{0, 0, 0}, 10, 0, M_PI / 2});
  Handle l = line(-20, -12, 20, -12);
  auto r = call("fillet", {{"h1", hex(a)}, {"p1", {10, 0.5}}, {"h2", hex(l)}, {"p2", {15, -12}}, {"radius", 1}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::Arc grown = kind_of<doc::Arc>(a);
  EXPECT_NEAR(grown.end, M_PI / 2, 1e-9);  // the end far from the corner stays
  // The fillet centre is (0, -11), 1 above the line and 10 + 1 from the origin, so it touches the
  // circle at (0, -10). The arc's start moves back from 0 to 270 degrees to reach that point.
  EXPECT_GT(grown.start, M_PI);            // the start moved back below the x axis
  const doc::Arc arc = kind_of<doc::Arc>(handle_of((*r)["arc"]));
  EXPECT_NEAR(std::hypot(arc.center.x, arc.center.y), 11, 1e-9);
  EXPECT_NEAR(arc.center.y, -11, 1e-9);
}

TEST(ChamferRule, DistancesFromALengthAndAngle) {
  struct Case {
    ChamferSpec setting;
    geom::Vec2 u, v;
    std::optional<std::pair<double, double>> want;
  };
  // ChamferSpec holds radians, whereas the command in the cases above is given its angle in
  // degrees.
  const double deg = M_PI / 180;
  // By the sine rule, length 2 at 30 degrees in a right-angled corner leaves a third angle of 60,
  // so the second distance is 2 · 0.5 / sin 60° = 1.155. With 30 + 150 = 180 the third angle
  // vanishes and there is no triangle. Plain distances pass even for sides in one line, as no
  // angle has to be solved.
  const Case cases[] = {
      {{ChamferSpec::LengthAngle{2, 45 * deg}}, {1, 0}, {0, 1}, std::pair{2.0, 2.0}},
      {{ChamferSpec::LengthAngle{2, 30 * deg}}, {1, 0}, {0, 1}, std::pair{2.0, 2 * 0.5 / std::sin(120 * deg)}},
      {{ChamferSpec::Distances{3, 0}}, {1, 0}, {-1, 0}, std::pair{3.0, 0.0}},
      {{ChamferSpec::LengthAngle{2, 30 * deg}}, {1, 0}, {std::cos(150 * deg), std::sin(150 * deg)}, std::nullopt},
      {{ChamferSpec::LengthAngle{2, 10 * deg}}, {1, 0}, {-1, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto r = chamfer_angle_distances(c.setting, c.u, c.v);
    ASSERT_EQ(r.has_value(), c.want.has_value());
    if (!r) {
      EXPECT_EQ(r.error().text(), "The chamfer angle does not fit this corner.");
      continue;
    }
    EXPECT_NEAR(r->first, c.want->first, 1e-12);
    EXPECT_NEAR(r->second, c.want->second, 1e-12);
  }
}

}  // namespace
}  // namespace quodra::engine
