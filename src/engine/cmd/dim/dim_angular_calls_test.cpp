// The structured angular dimension call and the leg ends it picks.
#include <fmt/format.h>

#include "engine/cmd/dim/dim_angular_geometry.h"
#include "engine/dimensions/dimension_picks.h"
#include "engine/cmd/dim/dim_radial_test_support.h"

namespace quodra::engine::testing {
namespace {

using DimAngular = DimRadialFixture;

// Checks the structured call through the fixture, then the geometry beneath it directly. Most of
// the fixture tests draw lines, arcs or circles, call `dimangular` with their handles, and read
// the resulting dimension back from the result. They pin down which line end lands in which
// definition point, which end each association names, and that refused input adds no dimension.
// The last test needs no drawing and calls angle_definition and angle_ray_end on plain
// coordinates.
bool is_start(const doc::DimAssoc& a) { return std::holds_alternative<doc::DimSnap::Start>(a.snap.v); }

TEST_F(DimAngular, TwoLinesMeetingAtRightAngles) {
  // Both lines start at the crossing (0, 0), so each leg end is the line's end and each "other
  // end" is the vertex itself.
  const doc::Handle a = line({0, 0}, {10, 0}), b = line({0, 0}, {0, 10});
  const HandlerResult r = call("dimangular", Json{{"lines", {hex(a), hex(b)}}, {"at", {5, 5}}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::Dimension& d = dim_of(r);
  EXPECT_TRUE(std::holds_alternative<doc::DimKind::Angular>(d.kind.v));
  // Each line from its other end to its leg end: p13 → p14, then p15 → defpt.
  expect_near(d.p13, {0, 0}, "p13");
  expect_near(d.p14, {10, 0}, "p14");
  expect_near(d.p15, {0, 0}, "p15");
  expect_near(d.defpt, {0, 10}, "defpt");
  expect_near(d.p16, {5, 5}, "p16");
  ASSERT_EQ(d.assoc.size(), 4u);
  const char* names[] = {"p13", "p14", "p15", "defpt"};
  // p13 and p15 hold the ends away from the legs, here the starts; p14 and defpt hold the leg
  // ends.
  const bool starts[] = {true, false, true, false};
  const doc::Handle owners[] = {a, a, b, b};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d.assoc[i].point, names[i]);
    EXPECT_EQ(d.assoc[i].handle, owners[i]);
    EXPECT_EQ(is_start(d.assoc[i]), starts[i]) << names[i];
  }
  EXPECT_NEAR(d.measurement, geom::kPi / 2, 1e-12);
}

TEST_F(DimAngular, CrossingLinesTakeTheQuadrantOfTheArc) {
  const doc::Handle a = line({-10, 0}, {10, 0}), b = line({0, -10}, {0, 10});
  // The legs bound the quadrant, the first turning counter-clockwise onto the second.
  struct Case {
    geom::Vec2 at, leg1, leg2;
    doc::Handle first;
  };
  // The handles are passed as a, b each time, yet the stored order depends on `at`. For (-5, 5)
  // the legs are (-10, 0) on a and (0, 10) on b; their cross product is -100, so the two lines are
  // swapped and b comes first. For (5, 5) it is +100 and a stays first.
  for (const Case& c : {Case{{5, 5}, {10, 0}, {0, 10}, a}, {{-5, 5}, {0, 10}, {-10, 0}, b},
                        {{-5, -5}, {-10, 0}, {0, -10}, a}, {{5, -5}, {0, -10}, {10, 0}, b}}) {
    const HandlerResult r = call("dimangular", Json{{"lines", {hex(a), hex(b)}}, {"at", {c.at.x, c.at.y}}});
    ASSERT_TRUE(r) << r.error().text();
    expect_near(dim_of(r).p14, c.leg1, "first leg");
    expect_near(dim_of(r).defpt, c.leg2, "second leg");
    EXPECT_EQ(dim_of(r).assoc.front().handle, c.first);
    EXPECT_NEAR(dim_of(r).measurement, geom::kPi / 2, 1e-12);
  }
}

TEST_F(DimAngular, ArcAndThreePointForms) {
  // Radius 2 about (1, 1) from angle 0 to a quarter turn puts the ends at (3, 1) and (1, 3).
  const doc::Handle a = arc({1, 1}, 2, 0, geom::kPi / 2);
  const HandlerResult r = call("dimangular", Json{{"arc", hex(a)}, {"at", {3, 3}}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::Dimension& d = dim_of(r);
  EXPECT_TRUE(std::holds_alternative<doc::DimKind::Angular3P>(d.kind.v));
  expect_near(d.p15, {1, 1}, "centre");
  expect_near(d.p13, {3, 1}, "start");
  expect_near(d.p14, {1, 3}, "end");

  // An `arc` that is no handle falls through to the three-point form.
  const HandlerResult p = call("dimangular", Json{{"arc", "zz"}, {"vertex", {0, 0}}, {"p1", {10, 0}}, {"p2", {0, 10}},
                                                  {"at", {5, 5}}});
  ASSERT_TRUE(p) << p.error().text();
  const doc::Dimension& e = dim_of(p);
  expect_near(e.p15, {0, 0}, "vertex");
  expect_near(e.p13, {10, 0}, "p13");
  expect_near(e.p14, {0, 10}, "p14");
  expect_near(e.defpt, {5, 5}, "defpt");
  // This form is given bare coordinates, so there is no object to attach to.
  EXPECT_TRUE(e.assoc.empty());
}

TEST_F(DimAngular, NoAssociationsWhenDimassocIsOff) {
  const doc::Handle a = line({0, 0}, {10, 0}), b = line({0, 0}, {0, 10});
  header("DIMASSOC", std::int64_t{0});
  // The valid line at the end must not rescue the call: the first two handles are taken by
  // position, before anything checks what they name.
  const HandlerResult r = call("dimangular", Json{{"lines", {hex(a), 7, "nothex", -1, hex(b)}}, {"at", {5, 5}}});
  // The handles are the first line and 7, which names nothing.
  ASSERT_FALSE(r);
  // The same setting with two real lines succeeds, which shows that DIMASSOC 0 drops the
  // associations and not the dimension.
  const HandlerResult ok = call("dimangular", Json{{"lines", {hex(a), hex(b)}}, {"at", {5, 5}}});
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_TRUE(dim_of(ok).assoc.empty());
}

TEST_F(DimAngular, BadInputLeavesTheDrawingAlone) {
  // The collinear line shares the direction of the first, so its cross product is zero just as for
  // the parallel one, although the two lie on the same infinite line.
  const doc::Handle a = line({0, 0}, {10, 0}), parallel = line({0, 1}, {10, 1}), collinear = line({20, 0}, {30, 0});
  // The zero-length line also gives a zero cross product, and is therefore reported with the same
  // message as parallel lines.
  const doc::Handle dot = line({5, 5}, {5, 5}), c = circle({0, 0}, 3);
  struct Case {
    Json args;
    const char* message;
  };
  // Several rows fix the order of the checks: `lines` wins over `arc`, and a missing `at` is
  // reported before the circle among the lines is noticed. Reordering the checks in the call
  // changes these messages.
  const Case cases[] = {
      {Json{{"lines", {hex(a)}}, {"arc", hex(c)}, {"at", {1, 1}}}, "`lines` needs two line handles"},
      {Json{{"lines", {hex(a), hex(parallel)}}, {"at", {1, 1}}}, "objects must be two non-parallel lines"},
      {Json{{"lines", {hex(a), hex(collinear)}}, {"at", {1, 1}}}, "objects must be two non-parallel lines"},
      {Json{{"lines", {hex(a), hex(dot)}}, {"at", {1, 1}}}, "objects must be two non-parallel lines"},
      {Json{{"lines", {hex(a), hex(c)}}, {"at", {1, 1}}}, "objects must be two non-parallel lines"},
      {Json{{"lines", {hex(a), hex(c)}}}, "`at` ([x, y]) is required"},
      {Json{{"arc", hex(c)}, {"at", {1, 1}}}, "object is not an arc"},
      {Json{{"vertex", {0, 0}}, {"p1", {1, 0}}, {"p2", {0, 0}}, {"at", {1, 1}}}, "`p1` and `p2` must differ from `vertex`"},
      {Json{{"vertex", {0, 0}}, {"p2", {0, 1}}, {"at", {1, 1}}}, "`p1` ([x, y]) is required"},
      {Json{{"vertex", {0, 0}}, {"p1", {"inf", 0}}, {"p2", {0, 1}}, {"at", {1, 1}}}, "`p1` ([x, y]) is required"},
  };
  // Counted after the setup and compared once after the loop, so a dimension left behind by any of
  // the refused calls shows up.
  const std::size_t before = dimension_count();
  for (const Case& k : cases) {
    const HandlerResult r = call("dimangular", k.args);
    ASSERT_FALSE(r) << k.args.dump();
    EXPECT_EQ(r.error().text(), fmt::format("invalid parameters for `dimangular`: {}", k.message)) << k.args.dump();
  }
  EXPECT_EQ(dimension_count(), before);
}

TEST(DimAngleDefinition, LinesPointsAndLegs) {
  AnglePicks lines;
  // The crossing is (2, 0). On the first line the start is 2 away and the end 8, so the leg point
  // is (10, 0); on the second both ends are 5 away.
  lines.first_line = DimLine{{0, 0}, {10, 0}};
  lines.second_line = DimLine{{2, -5}, {2, 5}};
  const std::optional<AngleDefinition> def = angle_definition(lines);
  ASSERT_TRUE(def);
  EXPECT_NEAR(def->vertex.x, 2, 1e-12);
  EXPECT_NEAR(def->vertex.y, 0, 1e-12);
  EXPECT_EQ(def->first.x, 10);
  EXPECT_EQ(def->second.y, 5) << "both ends as far: the end point";
  lines.second_line = DimLine{{0, 3}, {10, 3}};
  EXPECT_FALSE(angle_definition(lines));

  // The near end wins only when it faces the arc better and is not at the vertex.
  struct Case {
    geom::Vec2 start, end, at;
    bool is_start;
  };
  // In the first row the start is only 2 from the vertex against 10 for the end, but it lies on
  // the side of `at`, so it wins. In the last row the start is the vertex itself and gives no
  // direction, so the end is taken although `at` lies on the other side.
  for (const Case& c : {Case{{-2, 0}, {10, 0}, {-1, 1}, true}, {{-2, 0}, {10, 0}, {1, 1}, false},
                        {{0, 0}, {10, 0}, {-1, 1}, false}}) {
    const doc::DimSnap end = angle_ray_end({0, 0}, c.at, c.start, c.end).second;
    EXPECT_EQ(std::holds_alternative<doc::DimSnap::Start>(end.v), c.is_start) << c.at.x;
  }
}

}  // namespace
}  // namespace quodra::engine::testing
