// Grip points by kind, elevation rewriting, four-corner bounds and point rings.
#include "doc/entity/grips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/test_util.h"

namespace quodra::doc {
namespace {

using Points = std::vector<Vec2>;
// Checks grip lists, elevation rewriting, bounds and ring edits, mostly through tables of named
// cases run in one loop, with the case name in each failure message. Grip points that may pass
// through trigonometry are compared within the tolerance below; elevations and edited rings must
// match exactly. Elevations are checked by a callback that records what it is given, so both the
// set of visited fields and their order are pinned down.
constexpr double kGripEps = 1e-12;  // points computed through trigonometry
using testing::deg;
using testing::kInf;

// A size mismatch returns from this helper only, before want is indexed out of range; the caller's
// loop goes on to the next case.
void expect_points(const Points& got, const Points& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, kGripEps) << what << " grip " << i;
    EXPECT_NEAR(got[i].y, want[i].y, kGripEps) << what << " grip " << i;
  }
}

TEST(GripPoints, FixedOrderPerKind) {
  Text left;
  left.insert = {1, 1, 0};
  left.align_pt = Vec3{5, 5, 0};
  // Copies the alignment point as well, so the horizontal alignment alone decides which of the two
  // points is the grip.
  Text centred = left;
  centred.halign = TextHAlign::Center;
  Hatch bad;
  // Neither vertex is finite in both coordinates, which leaves the box empty and the grip at the
  // origin.
  bad.loops = {HatchLoop{{{{kInf, 1}}, {{NAN, 2}}}}};
  Hatch hatch;
  hatch.loops = {HatchLoop{{{{0, 0}}, {{4, 0}}, {{4, 2}}}}};
  Region region;
  region.loops = {HatchLoop{{{{0, 0}, 1.0}, {{2, 0}, 1.0}}}};  // a circle of radius 1 about (1, 0)
  Insert ins;
  ins.insert = {3, 4, 0};
  Attrib att;
  att.text = centred;
  ins.attribs = {att};
  Spline fitted;
  fitted.control = {{0, 0}, {1, 1}, {2, 0}};
  // One fit point against three control points: a list of length 1 shows that the control points
  // are ignored.
  fitted.fit = {{9, 9}};
  struct Case {
    const char* what;
    EntityKind kind;
    Points grips;
  };
  // Bulge 1 from (0, 0) to (2, 0) is a counter-clockwise half circle of radius 1, which runs below
  // the chord; hence the midpoint (1, -1).
  const Case cases[] = {
      {"line", Line{{0, 0, 0}, {2, 2, 0}}, {{0, 0}, {1, 1}, {2, 2}}},
      {"circle with negative radius", Circle{{0, 0, 0}, -1}, {{0, 0}, {-1, 0}, {0, -1}, {1, 0}, {0, 1}}},
      {"arc across zero", Arc{{0, 0, 0}, 1, deg(350), deg(10)},
       {{std::cos(deg(350)), std::sin(deg(350))}, {1, 0}, {std::cos(deg(10)), std::sin(deg(10))}, {0, 0}}},
      {"arc with start at end", Arc{{0, 0, 0}, 2, 0, 0}, {{2, 0}, {-2, 0}, {2, 0}, {0, 0}}},
      {"ellipse", Ellipse{{1, 1, 0}, {2, 0, 0}, 0.5}, {{1, 1}, {3, 1}, {1, 2}, {-1, 1}, {1, 0}}},
      {"closed polyline", LwPolyline{{{{0, 0}}, {{2, 0}}, {{2, 2}}}, true},
       {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 1}}},
      {"polyline arc piece", LwPolyline{{{{0, 0}, 1.0}, {{2, 0}}}, false}, {{0, 0}, {1, -1}, {2, 0}}},
      {"spline with fit points", fitted, {{9, 9}}},
      {"left text with alignment point", left, {{1, 1}}},
      {"centred text", centred, {{5, 5}}},
      {"insert and its attribute", ins, {{3, 4}, {5, 5}}},
      {"hatch box centre", hatch, {{2, 1}}},
      {"hatch without finite points", bad, {{0, 0}}},
      {"region box centre", region, {{1, 0}}},
      {"viewport with negative size", Viewport{{0, 0, 0}, -4, 2}, {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}}},
      {"closed wipeout", Wipeout{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}}, {{0, 0}, {1, 0}, {1, 1}}},
      {"unknown", Unknown{}, {}},
  };
  for (const Case& c : cases) expect_points(entity_grip_points(c.kind), c.grips, c.what);
}

TEST(GripPoints, BrokenTableGripsItsLaterFragments) {
  Table t;
  t.insert = {0, 10, 0};
  t.col_widths = {2};
  t.row_heights = {1, 1, 1};
  t.title = t.header = false;
  EXPECT_EQ(entity_grip_points(t), (Points{{0, 10}}));
  // Column width 2 plus the gap of 0.5 sets the fragments 2.5 apart, at x = 0, 2.5 and 5.
  t.breaks = TableBreak{true, BreakDirection::Right, false, false, 1, {}, 0.5, {{0, -1}}};
  EXPECT_EQ(entity_grip_points(t), (Points{{0, 10}, {2.5, 9}, {5, 10}}));
}

TEST(GripPoints, MidpointsSkipDroppedPieces) {
  LwPolyline pl{{{{0, 0}}, {{0, 0}}, {{10, 0}}, {{10, 10}}}, false};
  // The piece between the two equal vertices is dropped, so the midpoints of segments 1 and 2 move
  // up and follow vertices 0 and 1.
  expect_points(entity_grip_points(pl), {{0, 0}, {5, 0}, {0, 0}, {10, 5}, {10, 0}, {10, 10}}, "degenerate first piece");
  EXPECT_EQ(polyline_mid_segments(pl), (std::vector<std::size_t>{1, 2}));
}

TEST(Elevations, EveryStoredZInOrder) {
  Dimension d;
  d.marks.jog_line = Vec3{0, 0, 1};
  d.marks.breaks = {DimBreak{{0, 0, 2}, 1, false}};
  // Set so that the reset of the graphics block can be observed further down.
  d.block = "*D1";
  Insert ins;
  ins.insert.z = 1;
  Attrib a;
  a.text.insert.z = 2;
  a.text.align_pt = Vec3{0, 0, 3};
  a.multiline = MultilineAttrib{MText{}, ""};
  // Together with the values above, each z of the insert differs, so a swapped visiting order
  // shows in the recorded list.
  a.multiline->mtext.insert.z = 4;
  ins.attribs = {a};
  MLeader ml;
  ml.leaders = {{{0, 0, 1}, {1, 1, 2}}};
  ml.text = MText{};
  ml.block = ins;
  // The 5 in the major axis must neither be recorded nor changed, because it belongs to a
  // direction.
  Ellipse el{{0, 0, 1}, {2, 0, 5}, 0.5};

  std::vector<double> seen;
  // Returns a changed value, so a field visited twice would show up as an extra entry raised by
  // 10.
  auto record = [&](double z) {
    seen.push_back(z);
    return z + 10;
  };
  struct Case {
    const char* what;
    EntityKind kind;
    std::vector<double> zs;
  };
  // The multileader's list reads: leader points 1 and 2, landing 0, text 0, then the block's
  // insert with 1, 2, 3, 4.
  const Case cases[] = {
      {"line", Line{{0, 0, 1}, {0, 0, 2}}, {1, 2}},
      {"ellipse centre, not its axis", el, {1}},
      {"dimension points and marks", d, {0, 0, 0, 0, 0, 0, 1, 2}},
      {"insert and attributes", ins, {1, 2, 3, 4}},
      {"multileader", ml, {1, 2, 0, 0, 1, 2, 3, 4}},
      {"spline", Spline{}, {}},
  };
  for (const Case& c : cases) {
    seen.clear();
    // Works on a copy, because the rewrite happens in place and the table is const.
    EntityKind k = c.kind;
    map_entity_elevations(k, record);
    EXPECT_EQ(seen, c.zs) << c.what;
  }
  EntityKind dim = d;
  map_entity_elevations(dim, shift_elevation(1));
  EXPECT_FALSE(dim.get_if<Dimension>()->block) << "the graphics block is built again";
  EXPECT_EQ(dim.get_if<Dimension>()->marks.breaks[0].at.z, 3);
  EntityKind e = el;
  map_entity_elevations(e, scale_elevation(2, 3));
  // 2 + (1 - 2) · 3 = -1.
  EXPECT_EQ(e.get_if<Ellipse>()->center.z, -1);
  EXPECT_EQ(e.get_if<Ellipse>()->major.z, 5);
}

TEST(Bounds, QuadsTransformsAndTextWidth) {
  // The last two corners each have a finite y, 5 and 9. A corner is dropped as a whole, so neither
  // value may stretch the box.
  geom::Extents b = quad_bounds({0, 0}, {2, -1}, {NAN, 5}, {kInf, 9});
  EXPECT_EQ(b.min, (Vec2{0, -1}));
  EXPECT_EQ(b.max, (Vec2{2, 0}));
  EXPECT_TRUE(quad_bounds({NAN, 0}, {0, NAN}, {kInf, 0}, {0, -kInf}).is_empty());
  // A quarter turn counter-clockwise, then a shift by 5 in x: (1, 0) goes to (0, 1) and on to (5,
  // 1).
  auto c = transform_box_corners({Vec2{0, 0}, {1, 0}, {1, 1}, {0, 1}}, geom::Affine2{0, 1, -1, 0, 5, 0});
  EXPECT_EQ(c[1], (Vec2{5, 1}));
  EXPECT_EQ(c[2], (Vec2{4, 1}));
  // The last character takes three bytes, so five bytes count as 3 characters: 3 · 2 · 0.9 = 5.4.
  EXPECT_DOUBLE_EQ(estimate_text_width("ab\xe2\x82\xac", 2), 5.4) << "characters, not bytes";
}

TEST(PointRings, CloseAndEdit) {
  EXPECT_EQ(close_point_ring({{0, 0}, {1, 0}, {1, 1}}), (Points{{0, 0}, {1, 0}, {1, 1}, {0, 0}}));
  EXPECT_EQ(close_point_ring({{0, 0}, {1, 0}, {0, 0}}), (Points{{0, 0}, {1, 0}, {0, 0}}));
  EXPECT_EQ(close_point_ring({{3, 3}}), (Points{{3, 3}}));

  struct Case {
    const char* what;
    Points ring;
    std::size_t index;
    Vec2 to;
    bool ok;
    Points after;
  };
  const Points closed{{0, 0}, {1, 0}, {1, 1}, {0, 0}};
  // In the closing edit, corner 2 lands on corner 0 and a fourth point is added; the ring then
  // still has three corners.
  const Case cases[] = {
      {"first corner keeps the ring closed", closed, 0, {5, 5}, true, {{5, 5}, {1, 0}, {1, 1}, {5, 5}}},
      {"the closing duplicate is no corner", closed, 3, {5, 5}, false, closed},
      {"not finite", closed, 1, {NAN, 0}, false, closed},
      {"an edit that closes keeps the corner count", {{0, 0}, {1, 0}, {1, 1}}, 2, {0, 0}, true,
       {{0, 0}, {1, 0}, {0, 0}, {0, 0}}},
      {"empty", {}, 0, {1, 1}, false, {}},
  };
  for (const Case& c : cases) {
    // The edit runs on a copy, so a refused one can be compared with the untouched ring.
    Points r = c.ring;
    EXPECT_EQ(set_ring_point(r, c.index, c.to.x, c.to.y), c.ok) << c.what;
    EXPECT_EQ(r, c.after) << c.what;
  }
}

TEST(NewEntity, TakesTheDefaultProperties) {
  Entity e = new_entity_with_defaults(Point{{1, 2, 3}}, Handle{0x42});
  EXPECT_EQ(e.handle, Handle{0x42});
  EXPECT_EQ(e.common, default_common());
  EXPECT_TRUE(e.kind.is<Point>());
}

}  // namespace
}  // namespace quodra::doc
