// Fillets and chamfers of 2D polylines: every corner at once, two segments of one
// polyline, and an end segment with a line.
#include <cmath>

#include "doc/reference_edit.h"
#include "engine/cmd/fillet/fillet_test_support.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using geom::Vec2;

// Each test draws its own entities through the fixture, runs a command by name with JSON
// arguments, and reads the result back by handle, so what is checked is the stored drawing as well
// as the reply.
struct Poly : testing::FilletFixture {
  std::vector<geom::PolyVertex> vertices(Handle h) { return kind_of<doc::LwPolyline>(h).vertices; }
  // Compares positions only. Bulges are left out, so an arc and a straight cut with the same ends
  // look alike here, which is why the tests check bulge separately. The size assertion leaves just
  // this helper when it fails; the calling test runs on.
  void expect_points(Handle h, const std::vector<Vec2>& want) {
    const auto v = vertices(h);
    ASSERT_EQ(v.size(), want.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      EXPECT_NEAR(v[i].p.x, want[i].x, 1e-9) << i;
      EXPECT_NEAR(v[i].p.y, want[i].y, 1e-9) << i;
    }
  }
};

// Counter-clockwise with sides of 10. Closed it has four corners, open it has two, since the first
// and last vertices are then ends.
const std::vector<Vec2> kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST_F(Poly, EveryCornerAtOnce) {
  struct Case {
    const char* what;
    std::vector<Vec2> points;
    bool closed;
    // The presence of "radius" picks the command: with it the case runs a fillet, without it a
    // chamfer.
    Json args;
    // The number of corners the reply must report. A cut corner turns one vertex into two, so
    // vertex_count is the number of points plus this count: 4 + 4 = 8 for the closed square, 4 + 2
    // = 6 for the open one.
    std::uint64_t count;
    std::size_t vertex_count;
  };
  // On a right angle the setback equals the radius. In the overlap case the side from (10, 0) to
  // (10, 3) is 3 long but would need 2 + 2, so both its corners stay sharp and just (0, 3) is
  // rounded: count 1. Chamfer 6, 6 fails alike on the square, as 6 + 6 exceeds a side of 10.
  const Case cases[] = {
      {"closed square, radius 1", kSquare, true, {{"radius", 1}}, 4, 8},
      {"open square keeps its ends", kSquare, false, {{"radius", 1}}, 2, 6},
      {"radius 0 rewrites nothing", kSquare, true, {{"radius", 0}}, 0, 4},
      {"setbacks that overlap stay sharp", {{0, 0}, {10, 0}, {10, 3}, {0, 3}, {0, 20}}, false, {{"radius", 2}}, 1, 6},
      {"two vertices", {{0, 0}, {10, 0}}, false, {{"radius", 1}}, 0, 2},
      {"collinear and doubled back", {{0, 0}, {5, 0}, {10, 0}, {0, 0}}, false, {{"radius", 1}}, 0, 4},
      {"chamfer 2, 2 makes an octagon", kSquare, true, {{"d1", 2}}, 4, 8},
      {"chamfer 6, 6 fits no segment", kSquare, true, {{"d1", 6}}, 0, 4},
      {"chamfer of an open square", kSquare, false, {{"d1", 2}}, 2, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Handle h = polyline(c.points, c.closed);
    Json args = c.args;
    // Tests for the key, not its value, so radius 0 is still a fillet.
    const bool chamfer = !args.contains("radius");
    args.update(Json{{"handle", hex(h)}, {"polyline", true}});
    auto r = call(chamfer ? "chamfer" : "fillet", args);
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ((*r)[chamfer ? "chamfered" : "filleted"].get<std::uint64_t>(), c.count);
    EXPECT_EQ(vertices(h).size(), c.vertex_count);
  }
  // The rounded square: entries carry a quarter-turn bulge, counter-clockwise.
  Handle sq = polyline(kSquare, true);
  ASSERT_TRUE(call("fillet", {{"handle", hex(sq)}, {"polyline", true}, {"radius", 1}}));
  const auto v = vertices(sq);
  // The corner at (0, 0) is replaced by (0, 1), where the closing side coming down from (0, 10)
  // now ends, and (1, 0), where the bottom side starts. The arc lies between them, so its bulge
  // sits on index 0 and index 1 starts a straight segment.
  EXPECT_NEAR(v[0].p.x, 0, 1e-12);
  EXPECT_NEAR(v[0].p.y, 1, 1e-12);
  // Bulge is the tangent of a quarter of the arc's angle: 90 degrees / 4 = 22.5 degrees, or pi /
  // 8, giving about 0.414. Positive means counter-clockwise.
  EXPECT_NEAR(v[0].bulge, std::tan(M_PI / 8), 1e-12);
  EXPECT_EQ(v[1].bulge, 0);
  // Length 3 at angle 0 on a right angle: the second cut is 0, at the corner itself.
  Handle open = polyline({{0, 0}, {10, 0}, {10, 10}}, false);
  ASSERT_TRUE(call("chamfer", {{"handle", hex(open)}, {"polyline", true}, {"length", 3}, {"angle", 0}}));
  expect_points(open, {{0, 0}, {7, 0}, {10, 0}, {10, 10}});
}

TEST_F(Poly, TwoSegmentsOfOnePolyline) {
  struct Case {
    const char* what;
    std::vector<Vec2> points;
    bool closed;
    // Pick points, in picking order. They choose the segments, and their order decides which
    // distance goes where.
    Vec2 p1, p2;
    Json args;
    std::vector<Vec2> want;
  };
  const std::vector<Vec2> l_shape{{0, 0}, {10, 0}, {10, 10}};
  // Radius 2 on the right angle at (10, 0) cuts 2 off both segments, giving (8, 0) and (10, 2).
  const std::vector<Vec2> rounded{{0, 0}, {8, 0}, {10, 2}, {10, 10}};
  // With the upright segment picked first, d1 = 1 is measured up it to (10, 1) and d2 = 3 back
  // along the bottom to (7, 0). In the separated case the outer segments are extended to meet at
  // (12, 0) and the one between them is dropped. In the closed case the vertex list is rotated, so
  // it begins at (10, 0) instead of (0, 0).
  const Case cases[] = {
      {"adjacent, radius 2", l_shape, false, {5, 0}, {10, 5}, {{"radius", 2}}, rounded},
      {"picked the other way round", l_shape, false, {10, 5}, {5, 0}, {{"radius", 2}}, rounded},
      {"radius 0 keeps the corner", l_shape, false, {5, 0}, {10, 5}, {{"radius", 0}}, l_shape},
      {"the first distance goes to the segment picked first", l_shape, false, {10, 5}, {5, 0},
       {{"d1", 1}, {"d2", 3}}, {{0, 0}, {7, 0}, {10, 1}, {10, 10}}},
      {"separated by one, radius 0", {{0, 0}, {10, 0}, {12, 2}, {12, 10}}, false, {5, 0}, {12, 6},
       {{"radius", 0}}, {{0, 0}, {12, 0}, {12, 10}}},
      {"closed: starts at the first segment's start", kSquare, true, {10, 5}, {5, 10}, {{"radius", 1}},
       {{10, 0}, {10, 9}, {9, 10}, {0, 10}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Handle h = polyline(c.points, c.closed);
    Json args = c.args;
    const bool chamfer = !args.contains("radius");
    // Both handles name the same polyline, so the pick points alone tell the segments apart.
    args.update(Json{{"h1", hex(h)}, {"p1", {c.p1.x, c.p1.y}}, {"h2", hex(h)}, {"p2", {c.p2.x, c.p2.y}}});
    auto r = call(chamfer ? "chamfer" : "fillet", args);
    ASSERT_TRUE(r) << r.error().text();
    expect_points(h, c.want);
  }
  // Repeats the first case for its bulge, which expect_points doesn't look at.
  Handle h = polyline(l_shape, false);
  ASSERT_TRUE(call("fillet", {{"h1", hex(h)}, {"p1", {5, 0}}, {"h2", hex(h)}, {"p2", {10, 5}}, {"radius", 2}}));
  EXPECT_NEAR(vertices(h)[1].bulge, std::tan(M_PI / 8), 1e-12);
}

TEST_F(Poly, AnEndSegmentAndALine) {
  // The line joins the polyline at its last segment and disappears into it.
  Handle pl = polyline({{0, 10}, {0, 0}, {10, 0}}, false);
  Handle l = line(15, 3, 15, 20);
  // The last segment is extended from (10, 0) and the line from (15, 3) until they meet at (15,
  // 0). The line's far end (15, 20) becomes the polyline's new last vertex.
  auto r = call("fillet", {{"h1", hex(pl)}, {"p1", {5, 0}}, {"h2", hex(l)}, {"p2", {15, 10}}, {"radius", 0}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(entity(l), nullptr);
  expect_points(pl, {{0, 10}, {0, 0}, {15, 0}, {15, 20}});
  // At the first segment, with the line picked first: the start changes, the order stays.
  Handle pl2 = polyline({{0, 0}, {10, 0}, {10, 10}}, false);
  Handle l2 = line(-5, 5, -5, 20);
  // The two meet at (-5, 0). The line was picked first, so d1 = 1 puts a vertex at (-5, 1) on it,
  // and d2 = 2 puts one at (-3, 0) on the polyline.
  r = call("chamfer", {{"h1", hex(l2)}, {"p1", {-5, 10}}, {"h2", hex(pl2)}, {"p2", {5, 0}}, {"d1", 1}, {"d2", 2}});
  ASSERT_TRUE(r) << r.error().text();
  expect_points(pl2, {{-5, 20}, {-5, 1}, {-3, 0}, {10, 0}, {10, 10}});
  // Trim off: both stay, one arc with the polyline's properties is added.
  Handle pl3 = polyline({{0, 10}, {0, 0}, {10, 0}}, false);
  Handle l3 = line(15, 3, 15, 20);
  // Taken after both objects are drawn, so the difference counts just what the command adds.
  const std::size_t count = doc().drawing->model.count();
  r = call("fillet", {{"h1", hex(pl3)}, {"p1", {5, 0}}, {"h2", hex(l3)}, {"p2", {15, 10}}, {"radius", 2}, {"trim", false}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(doc().drawing->model.count(), count + 1);
  expect_points(pl3, {{0, 10}, {0, 0}, {10, 0}});
  const doc::Arc arc = kind_of<doc::Arc>(handle_of((*r)["arc"]));
  // The centre is 2 from both y = 0 and x = 15, on the picked sides: (15 - 2, 0 + 2).
  EXPECT_NEAR(arc.center.x, 13, 1e-9);
  EXPECT_NEAR(arc.center.y, 2, 1e-9);
}

TEST_F(Poly, RefusalsLeaveTheDrawingAsItWas) {
  Handle square = polyline(kSquare, true);
  // The first two segments are in line, the fourth is two segments away from the first, and the
  // second is not an end segment. The cases below need each of these.
  Handle open = polyline({{0, 20}, {10, 20}, {20, 20}, {20, 30}, {30, 30}, {30, 40}}, false);
  Handle other = polyline({{50, 0}, {60, 0}}, false);
  Handle circle = add(doc::Circle{{100, 100, 0}, 1});
  Handle parallel = line(-5, 25, 40, 25);
  struct Case {
    Handle h1;
    Vec2 p1;
    Handle h2;
    Vec2 p2;
    double radius;
    std::string message;
  };
  // Radius 11 is too large because the setback on a right angle would be 11 on sides of 10.
  const Case cases[] = {
      {square, {5, 0}, square, {5, 0}, 1, "Select two different segments of the polyline."},
      {open, {5, 20}, open, {25, 30}, 1, "The segments must be adjacent or separated by one segment."},
      {open, {5, 20}, open, {15, 20}, 1, "The segments are parallel or in line."},
      {square, {5, 0}, square, {10, 5}, 11, "Radius is too large."},
      {square, {5, 0}, other, {55, 0}, 1, "A polyline fillets or chamfers with a line, or with another segment of itself."},
      {circle, {101, 100}, square, {5, 0}, 1,
       "A polyline fillets or chamfers with a line, or with another segment of itself."},
      {square, {5, 0}, parallel, {0, 25}, 1, "A line fillets or chamfers with an end segment of an open polyline."},
      {open, {15, 20}, parallel, {0, 25}, 1, "A line fillets or chamfers with an end segment of an open polyline."},
      {open, {5, 20}, parallel, {0, 25}, 1, "Lines are parallel."},
  };
  // The cases compare the drawing pointer itself, so a refused command must not even swap in an
  // equal copy.
  const DrawingPtr before = doc().drawing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto r = call("fillet", {{"h1", hex(c.h1)}, {"p1", {c.p1.x, c.p1.y}}, {"h2", hex(c.h2)}, {"p2", {c.p2.x, c.p2.y}},
                             {"radius", c.radius}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), c.message);
    EXPECT_EQ(doc().drawing, before);
  }
  auto r = call("fillet", {{"handle", hex(circle)}, {"polyline", true}, {"radius", 1}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "Select a 2D polyline.");
  r = call("fillet", {{"handle", hex(square)}, {"polyline", true}, {"radius", -1}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "The fillet radius must be zero or more.");
  EXPECT_EQ(doc().drawing, before);
}

// The chamfer of every corner checks only the polyline's own layer; while a reference is
// edited in place, a missing handle is named as such, and an object outside the working set
// is turned away by the edit's own guard, not as locked.
TEST_F(Poly, ChamferOfEveryCornerDuringAReferenceEdit) {
  // Drawn before the edit state is set, and never added to the empty working set, so the second
  // chamfer finds it outside.
  Handle square = polyline(kSquare, true);
  doc::drawing_make_mut(doc().drawing).reference_edit = doc::ReferenceEdit{};
  // Taken after the edit state is set, since setting it changes the drawing that the refusals must
  // then leave alone.
  const DrawingPtr before = doc().drawing;
  auto missing = call("chamfer", {{"handle", "FFFF"}, {"polyline", true}, {"d1", 2}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "no such object");
  auto outside = call("chamfer", {{"handle", hex(square)}, {"polyline", true}, {"d1", 2}});
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error().text(),
            "Only the working set can be edited during REFEDIT (REFSET adds objects, REFCLOSE ends the edit).");
  EXPECT_EQ(doc().drawing, before);
}

}  // namespace
}  // namespace quodra::engine
