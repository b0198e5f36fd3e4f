// Tests of object snap: mode words and names, candidates and their ranking, deferred
// and last-point modes, floating viewports, and the ortho, lattice and polar helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/snap/ortho_grid.h"
#include "engine/snap/osnap_cursor.h"
#include "engine/snap/osnap_modes.h"
#include "engine/snap/snap_geometry.h"
#include "engine/snap/snap_points.h"
#include "engine/testing/test_entities.h"

namespace quodra::engine {
namespace {

using doc::Entity;
using doc::Handle;
using geom::Vec2;
using testing::line;
using testing::make;

SnapResult snap(const doc::Drawing& d, double x, double y, double ap, std::uint32_t modes,
                std::optional<Vec2> last = std::nullopt, bool deferred = false,
                std::optional<std::string> space = std::nullopt) {
  SnapViewContext ctx;
  ctx.space = space;
  return osnap_at_cursor(d, ctx, nullptr, x, y, ap, modes, last, deferred).result;
}

TEST(PointOnArcSweep, KeepsPointsOnTheArcOnly) {
  const double deg = std::numbers::pi / 180;
  auto at = [&](double a) { return Vec2{5 * std::cos(a * deg), 5 * std::sin(a * deg)}; };
  struct Case {
    DeferredGeom curve;
    double angle;
    bool on;
  } cases[] = {
      {DeferredArc{{0, 0}, 5, 350 * deg, 10 * deg}, 0, true},     // the sweep runs across 0
      {DeferredArc{{0, 0}, 5, 350 * deg, 10 * deg}, 180, false},
      {DeferredArc{{0, 0}, 5, 350 * deg, 10 * deg}, 10, true},    // its own end
      {DeferredArc{{0, 0}, 5, 10 * deg, 350 * deg}, 0, false},    // the other way round
      {DeferredArc{{0, 0}, 5, 30 * deg, 30 * deg}, 200, true},    // equal ends: a full circle
      {DeferredLine{{0, 0}, {1, 0}}, 180, true},                  // only an arc has a sweep
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.angle);
    EXPECT_EQ(point_on_arc_sweep(k.curve, at(k.angle)), k.on);
  }
}

TEST(AttributeInsertionPoints, VisibleAttributesByTheirJustification) {
  auto attrib = [](doc::TextHAlign h, std::optional<geom::Vec3> second, bool invisible) {
    doc::Attrib a;
    a.text.insert = {1, 2, 0};
    a.text.halign = h;
    a.text.align_pt = second;
    a.invisible = invisible;
    return a;
  };
  const std::vector<doc::Attrib> attribs = {
      attrib(doc::TextHAlign::Left, geom::Vec3{9, 9, 0}, false),    // left on the baseline: its first point
      attrib(doc::TextHAlign::Center, geom::Vec3{5, 6, 0}, false),  // else the second point
      attrib(doc::TextHAlign::Center, std::nullopt, false),         // none: the first
      attrib(doc::TextHAlign::Fit, geom::Vec3{7, 7, 0}, false),
      attrib(doc::TextHAlign::Right, geom::Vec3{3, 3, 0}, true),    // invisible: no candidate
  };
  std::vector<SnapCandidate> got;
  attribute_insertion_points(attribs, got);
  std::vector<Vec2> points;
  for (const SnapCandidate& c : got) {
    EXPECT_EQ(c.mode, kOsnapInsertion);
    points.push_back(c.point);
  }
  EXPECT_EQ(points, (std::vector<Vec2>{{1, 2}, {5, 6}, {1, 2}, {1, 2}}));
}

TEST(OsnapModes, WordsAndNames) {
  struct Case {
    const char* word;
    std::optional<std::uint32_t> mode;
  } cases[] = {{"end", 1},         {"ENDP", 1},   {"_endpoint", 1}, {"'_Mid", 2},      {"cen", 4},
               {"centre", 4},      {"cent", 4},   {"gce", 1024},    {"app", 2048},     {"appint", 2048},
               {"par", 8192},      {"non", 0},    {"  end  ", 1},   {"en", std::nullopt}, {"x", std::nullopt},
               {"", std::nullopt}, {"endpoints", std::nullopt},     {"endx", std::nullopt}, {"_ end", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(parse_osnap_override(c.word), c.mode) << c.word;
  EXPECT_EQ(osnap_mode_name(2048), "Apparent Intersection");
  for (std::uint32_t m : {3u, 0u, 16384u}) EXPECT_EQ(osnap_mode_name(m), "None");
}

TEST(Osnap, SuspendedOrZeroModesNeverSnap) {
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(make(1, line(0, 0, 10, 0)));
  EXPECT_EQ(snap(d, 0.1, 0.1, 1, 0).where, SnapWhere::None);
  EXPECT_EQ(snap(d, 0.1, 0.1, 1, 1 | 16384).where, SnapWhere::None);
  EXPECT_EQ(snap(d, 0.1, 0.1, 0, 1).where, SnapWhere::None);
  const SnapResult r = snap(d, 0.1, 0.1, 1, 1);
  EXPECT_EQ(r.label, "Endpoint");
  EXPECT_EQ(r.point, (Vec2{0, 0}));
}

TEST(Osnap, EndpointBonusAgainstMidpoint) {
  // A midpoint 0.2 from the cursor and an endpoint k × aperture farther.
  for (auto [k, want] : {std::pair{0.14, "Endpoint"}, std::pair{0.16, "Midpoint"}}) {
    doc::Drawing e = doc::new_drawing();
    e.model.upsert(make(1, line(-5, 0.2, 5, 0.2)));
    e.model.upsert(make(2, line(0.2 + k, 0, 0.2 + k, -5)));
    EXPECT_EQ(snap(e, 0, 0, 1, 1 | 2).label, want) << k;
  }
}

// One entity per row: the mode, the cursor and the point it must snap to.
TEST(Osnap, EachModeOnItsKind) {
  doc::Arc arc;
  arc.center = {0, 0, 0};
  arc.radius = 2;
  arc.start = 0;
  arc.end = std::numbers::pi;
  doc::Ellipse half;
  half.center = {0, 0, 0};
  half.major = {4, 0, 0};
  half.ratio = 0.5;
  half.start = 0;
  half.end = std::numbers::pi;
  doc::Text t;
  t.insert = {1, 1, 0};
  t.align_pt = geom::Vec3{3, 1, 0};
  t.value = "X";
  t.halign = doc::TextHAlign::Right;
  geom::Spline sp;
  sp.degree = 1;
  sp.control = {{0, 0}, {2, 2}, {4, 0}};
  sp.knots = {0, 0, 1, 2, 2};
  doc::Ray ray;
  ray.base = {3, 3, 0};
  struct Row {
    doc::EntityKind kind;
    std::uint32_t mode;
    Vec2 cursor, want;
    const char* label;
  } rows[] = {
      {arc, 2, {0.1, 1.9}, {0, 2}, "Midpoint"},
      {arc, 16, {-1.9, 0.1}, {-2, 0}, "Quadrant"},
      {arc, 1, {1.9, 0.1}, {2, 0}, "Endpoint"},
      {half, 1, {-3.9, 0.1}, {-4, 0}, "Endpoint"},
      {half, 16, {0.1, 1.9}, {0, 2}, "Quadrant"},
      {doc::Point{{7, 7, 0}}, 8, {7.2, 7.1}, {7, 7}, "Node"},
      {t, 64, {2.9, 1.2}, {3, 1}, "Insertion"},  // right-justified: the second point
      {sp, 1, {3.9, 0.1}, {4, 0}, "Endpoint"},
      {sp, 2, {2.1, 1.8}, {2, 2}, "Midpoint"},
      {ray, 1, {3.1, 3.1}, {3, 3}, "Endpoint"},
  };
  for (const Row& r : rows) {
    doc::Drawing d = doc::new_drawing();
    d.model.upsert(make(1, r.kind));
    const SnapResult got = snap(d, r.cursor.x, r.cursor.y, 0.5, r.mode);
    EXPECT_EQ(got.label, r.label) << r.label;
    EXPECT_NEAR(got.point.x, r.want.x, 1e-6) << r.label;
    EXPECT_NEAR(got.point.y, r.want.y, 1e-6) << r.label;
  }
  doc::XLine xl;
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(make(1, xl));
  EXPECT_EQ(snap(d, 0.1, 0.1, 0.5, 1).where, SnapWhere::None);  // no point of its own
  EXPECT_EQ(snap(d, 3, 0.1, 0.5, 512).label, "Nearest");
}

// A dimension that no block draws (as after a grip edit) snaps to the lines it is drawn
// with: the dimension line's end and the extension line's far end.
TEST(Osnap, DimensionWithoutBlockOffersItsDrawnLines) {
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{};
  dim.p13 = {0, 0, 0};
  dim.p14 = {10, 0, 0};
  dim.defpt = {10, 5, 0};
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(make(1, dim));
  const SnapResult end = snap(d, 9.9, 4.95, 0.5, 1);
  EXPECT_EQ(end.label, "Endpoint");
  EXPECT_NEAR(end.point.x, 10, 1e-9);
  EXPECT_NEAR(end.point.y, 5, 1e-9);
  EXPECT_EQ(snap(d, 2, 5.1, 0.5, 512).label, "Nearest");
}

TEST(Osnap, BlockContentsThroughTheInstanceTransform) {
  doc::Drawing d = doc::new_drawing();
  auto block = std::make_shared<doc::BlockDefinition>();
  block->name = "B";
  block->entities.upsert(make(0x50, line(0, 0, 1, 0)));
  block->entities.upsert(make(0x51, doc::Circle{{0, 0, 0}, 1}));
  doc::Attrib def;
  def.text.insert = {9, 9, 0};
  block->entities.upsert(make(0x52, doc::AttDef{def}));
  d.blocks["B"] = block;
  doc::Insert ins;
  ins.block = "B";
  ins.insert = {10, 10, 0};
  ins.rotation = std::numbers::pi / 2;
  ins.scale = {2, 2, 1};
  ins.cols = 2;
  ins.col_spacing = 5;  // the second column at (10, 15) after the rotation
  d.model.upsert(make(0x60, ins));
  const SnapResult end = snap(d, 10.1, 12.1, 0.5, 1);
  EXPECT_EQ(end.label, "Endpoint");
  EXPECT_NEAR(end.point.x, 10, 1e-9);
  EXPECT_NEAR(end.point.y, 12, 1e-9);
  const SnapResult second = snap(d, 10.1, 17.1, 0.5, 1);
  EXPECT_NEAR(second.point.y, 17, 1e-9);
  EXPECT_EQ(snap(d, 12.1, 10.1, 0.5, 16).label, "Quadrant");  // the circle scaled to radius 2
  EXPECT_EQ(snap(d, 28, 19, 0.5, 64).where, SnapWhere::None);  // attribute definitions offer nothing
  EXPECT_EQ(snap(d, 10.1, 10.1, 0.5, 64).label, "Insertion");
}

TEST(BlockCull, SkipsBoxesThatMissTheRectangleUnderTheTransform) {
  const geom::Extents near{{0, 0}, {1, 1}}, far{{50, 50}, {51, 51}};
  const geom::Affine2 id = geom::Affine2::identity();
  const geom::Affine2 back{1, 0, 0, 1, -50, -50};  // brings the far box onto the rectangle
  struct Case {
    const char* what;
    geom::Extents box;
    geom::Affine2 t;
    bool culled;
  };
  const Case cases[] = {
      {"meets", near, id, false},
      {"misses", far, id, true},
      {"moved onto it", far, back, false},
      {"empty box", geom::Extents{}, id, false},
      {"not finite", geom::Extents{{0, 0}, {INFINITY, 1}}, id, false},
  };
  for (const Case& c : cases) {
    BlockCull cull{geom::Extents{{-2, -2}, {2, 2}}};
    EXPECT_EQ(culled_by_box(cull, c.box, c.t), c.culled) << c.what;
  }
  BlockCull spent{geom::Extents{{-2, -2}, {2, 2}}, false, kBlockCullTests};
  EXPECT_FALSE(culled_by_box(spent, far, id));  // past the test limit nothing is culled
}

TEST(Osnap, TableBordersWithinTheBudget) {
  const auto table = [](std::size_t n, double x) {
    doc::Table t;
    t.insert = {x, 0, 0};
    t.col_widths.assign(n, 1.0);
    t.row_heights.assign(n, 1.0);
    return t;
  };
  doc::Drawing alone = doc::new_drawing();
  alone.model.upsert(make(2, table(101, 0)));  // 10201 cells
  EXPECT_EQ(snap(alone, 101.1, -0.1, 1, 1).point, (Vec2{101, 0}));
  EXPECT_EQ(snap(alone, 50.1, -20.1, 1, 2).label, "Midpoint");  // of a border line
  doc::Drawing both = doc::new_drawing();
  both.model.upsert(make(1, table(100, 0)));  // 10000 cells spent first
  both.model.upsert(make(2, table(101, 0)));
  EXPECT_EQ(snap(both, 101.1, -0.1, 1, 1).where, SnapWhere::None);  // the second table's borders are skipped
  EXPECT_EQ(snap(both, 0.1, 0.1, 1, 64).label, "Insertion");        // its insertion point still counts
}

TEST(Osnap, CentreFromTheEdgeQuadrantsAndGeometricCentre) {
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(make(1, doc::Circle{{0, 0, 0}, 10}));
  const SnapResult r = snap(d, 7.1, 7.1, 0.5, 4);  // on the circle, far from its centre
  EXPECT_EQ(r.label, "Center");
  EXPECT_EQ(r.point, (Vec2{0, 0}));
  EXPECT_EQ(snap(d, 9.9, 0.2, 0.5, 4 | 16).label, "Quadrant");  // a real point beats the edge centre
  doc::Arc arc;
  arc.radius = 5;
  arc.start = 0.1;
  arc.end = 1.0;
  doc::Drawing a = doc::new_drawing();
  a.model.upsert(make(2, arc));
  EXPECT_EQ(snap(a, -5, 0, 0.5, 16).where, SnapWhere::None);  // outside the sweep
  doc::LwPolyline sq;
  sq.closed = true;
  sq.vertices = {{{0, 0}}, {{4, 0}}, {{4, 4}}, {{0, 4}}};
  doc::Drawing p = doc::new_drawing();
  p.model.upsert(make(3, sq));
  const SnapResult g = snap(p, 4.1, 2, 0.5, 1024);
  EXPECT_EQ(g.label, "Geometric Center");
  EXPECT_NEAR(g.point.x, 2, 1e-12);
  EXPECT_NEAR(g.point.y, 2, 1e-12);
}

// A snapped point carries the height of the object it was found on; points found
// between objects, nearest points and a block's contents leave it to the caller.
TEST(Osnap, SnappedPointsCarryTheirObjectsHeight) {
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(make(1, doc::Circle{{0, 0, 5}, 10}));
  d.model.upsert(make(2, doc::Line{{20, 0, 1}, {30, 0, 3}}));
  d.model.upsert(make(3, doc::Point{{40, 0, 9}}));
  d.model.upsert(make(4, doc::Line{{50, -5, 0}, {50, 5, 4}}));
  d.model.upsert(make(5, doc::Line{{45, 0, 7}, {55, 0, 7}}));
  auto block = std::make_shared<doc::BlockDefinition>();
  block->name = "B";
  block->entities.upsert(make(0x50, doc::Circle{{0, 0, 3}, 1}));
  d.blocks["B"] = block;
  doc::Insert ins;
  ins.block = "B";
  ins.insert = {100, 0, 2};
  d.model.upsert(make(6, ins));
  struct Case {
    Vec2 cursor;
    std::uint32_t mode;
    Vec2 point;
    std::optional<double> z;
  } cases[] = {
      {{7.1, 7.1}, 4, {0, 0}, 5},        // a centre found from the edge, away from the circle
      {{20.1, 0.1}, 1, {20, 0}, 1},      // each end of a sloping line at its own z
      {{29.9, 0.1}, 1, {30, 0}, 3},
      {{25.1, 0.1}, 2, {25, 0}, 2},
      {{40.1, 0}, 8, {40, 0}, 9},
      {{50.1, 0.1}, 32, {50, 0}, std::nullopt},  // two lines at different heights there
      {{22, 0.2}, 512, {22, 0}, std::nullopt},
      {{100.7, 0.7}, 4, {100, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    const SnapResult r = snap(d, c.cursor.x, c.cursor.y, 0.5, c.mode);
    ASSERT_EQ(r.where, SnapWhere::Here) << c.cursor.x;
    EXPECT_NEAR(r.point.x, c.point.x, 1e-9) << c.cursor.x;
    EXPECT_NEAR(r.point.y, c.point.y, 1e-9) << c.cursor.x;
    EXPECT_EQ(r.z, c.z) << c.cursor.x;
  }
}

TEST(Osnap, IntersectionsApparentAndNearest) {
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(make(1, line(-5, 0, 9, 0)));
  d.model.upsert(make(2, line(0, -5, 0, 5)));
  d.model.upsert(make(3, line(10, 0, 10, 5)));  // meets line 1 only where both are extended
  EXPECT_EQ(snap(d, 0.2, 0.1, 1, 32).label, "Intersection");
  EXPECT_EQ(snap(d, 0.2, 0.1, 1, 2048).label, "Apparent Intersection");
  const SnapResult app = snap(d, 9.5, 0.3, 1, 2048);
  EXPECT_EQ(app.label, "Apparent Intersection");
  EXPECT_NEAR(app.point.x, 10, 1e-9);
  EXPECT_EQ(snap(d, 9.5, 0.3, 1, 32).where, SnapWhere::None);
  doc::Drawing par = doc::new_drawing();
  par.model.upsert(make(1, line(0, 0, 10, 0)));
  par.model.upsert(make(2, line(0, 0.5, 10, 0.5)));
  EXPECT_EQ(snap(par, 5, 0.25, 1, 32 | 2048).where, SnapWhere::None);
  const SnapResult n = snap(par, 3, 0.2, 1, 512 | 32);
  EXPECT_EQ(n.label, "Nearest");
  EXPECT_EQ(n.point, (Vec2{3, 0}));
}

TEST(Osnap, PerpendicularTangentAndDeferred) {
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(make(1, line(0, 0, 10, 0)));
  d.model.upsert(make(2, doc::Circle{{0, 20, 0}, 5}));
  // Perpendicular beyond the segment's end is offered (the foot is not clamped).
  const SnapResult perp = snap(d, 12, 0.2, 1, 128, Vec2{12, 8});
  EXPECT_EQ(perp.label, "Perpendicular");
  EXPECT_EQ(perp.point, (Vec2{12, 0}));
  // Tangent from a last point to the circle; without one, a deferred tangent.
  const Vec2 last{0, 30};
  const SnapResult tan = snap(d, 4.33, 22.5, 0.5, 256, last);
  EXPECT_EQ(tan.label, "Tangent");
  EXPECT_NEAR(geom::length(tan.point - Vec2{0, 20}), 5, 1e-9);
  const SnapResult def = snap(d, 0, 15.1, 0.5, 256, std::nullopt, true);
  EXPECT_EQ(def.label, "Deferred Tangent");
  ASSERT_TRUE(def.deferred);
  EXPECT_TRUE(std::holds_alternative<DeferredCircle>(*def.deferred));
  // Two deferred perpendiculars on crossing lines give no line; on parallel ones a foot pair.
  const DeferredSnap a{DeferredLine{{0, 0}, {10, 0}}, 128, {5, 0}};
  const DeferredSnap b{DeferredLine{{0, 0}, {0, 10}}, 128, {0, 5}};
  EXPECT_FALSE(resolve_deferred_line(a, b));
  const DeferredSnap c{DeferredLine{{0, 3}, {10, 3}}, 128, {7, 3}};
  auto pair = resolve_deferred_line(a, c);
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->first, (Vec2{5, 0}));
  EXPECT_EQ(pair->second, (Vec2{5, 3}));
  const DeferredSnap round{DeferredCircle{{0, 0}, 5}, 256, {0, 5}};
  auto tl = resolve_deferred_line(round, Vec2{10, 0});
  ASSERT_TRUE(tl);
  EXPECT_NEAR(geom::length(tl->first), 5, 1e-9);
  EXPECT_GT(tl->first.y, 0);  // the tangent point nearer the pick
}

// A perpendicular foot is found only within the aperture of the cursor; a cursor
// elsewhere on the curve finds nothing, or a point snap that is under it.
TEST(Osnap, PerpendicularFootOnlyWithinTheAperture) {
  doc::Drawing circle = doc::new_drawing();
  circle.model.upsert(make(1, doc::Circle{{0, 0, 0}, 10}));
  doc::Drawing segment = doc::new_drawing();
  segment.model.upsert(make(1, line(0, 0, 10, 0)));
  struct Case {
    const doc::Drawing* d;
    Vec2 cursor, last;
    std::uint32_t modes;
    const char* label;  // none: no snap
    Vec2 point;
  } cases[] = {
      {&circle, {-10, 0.1}, {20, 0}, 128, nullptr, {}},  // on the circle, its foot (10,0) far away
      {&circle, {9.8, 0.2}, {20, 0}, 128, "Perpendicular", {10, 0}},
      {&segment, {2, 0.05}, {8, 3}, 128, nullptr, {}},  // on the line, its foot (8,0) far away
      {&segment, {8.2, 0.1}, {8, 3}, 128, "Perpendicular", {8, 0}},
      {&segment, {9.8, 0.05}, {8, 3}, 129, "Endpoint", {10, 0}},
  };
  for (const Case& c : cases) {
    const SnapResult r = snap(*c.d, c.cursor.x, c.cursor.y, 0.5, c.modes, c.last, true);
    if (!c.label) {
      EXPECT_EQ(r.where, SnapWhere::None) << c.cursor.x << " " << r.label;
      continue;
    }
    EXPECT_EQ(r.label, c.label) << c.cursor.x;
    EXPECT_NEAR(r.point.x, c.point.x, 1e-9) << c.cursor.x;
    EXPECT_NEAR(r.point.y, c.point.y, 1e-9) << c.cursor.x;
  }
}

TEST(Osnap, ThroughFloatingViewports) {
  doc::Drawing d = doc::new_drawing();
  d.layers.push_back(doc::Layer{.name = "Frozen here"});
  d.model.upsert(make(1, line(100, 100, 200, 100)));  // end (100, 100) inside the window
  d.model.upsert(make(2, line(-2, 50, 300, 50)));      // its end (-2, 50) lies outside the window
  doc::DrawingLayout layout;
  layout.name = "Sheet";
  doc::Viewport vp;
  vp.center = {10, 10, 0};
  vp.width = 20;
  vp.height = 20;
  vp.view_center = {100, 100};
  vp.view_height = 200;  // scale 0.1: model window 0..200
  vp.id = 2;
  layout.entities.upsert(make(0x50, vp));
  d.layouts.push_back(layout);
  const SnapResult r = snap(d, 10.2, 10.1, 0.5, 1, std::nullopt, false, "Sheet");
  EXPECT_EQ(r.where, SnapWhere::ThroughViewport);
  EXPECT_EQ(r.point, (Vec2{10, 10}));
  EXPECT_EQ(r.model_point, (Vec2{100, 100}));
  EXPECT_EQ(r.viewport.value, 0x50u);
  EXPECT_EQ(snap(d, 0.1, 5, 0.5, 1, std::nullopt, false, "Sheet").where, SnapWhere::None);
  // A paper-space endpoint at the same distance wins over the viewport's.
  d.layouts.back().entities.upsert(make(0x51, line(10.5, 10.5, 15, 15)));
  const SnapResult paper = snap(d, 10.25, 10.25, 0.5, 1, std::nullopt, false, "Sheet");
  EXPECT_EQ(paper.where, SnapWhere::Here);
  // Frozen in the viewport: nothing through it.
  d.layouts.back().entities.edit(Handle{0x51})->common.visible = false;
  d.model.edit(Handle{1})->common.layer = "Frozen here";
  d.layouts.back().entities.edit(Handle{0x50})->kind.get_if<doc::Viewport>()->frozen_layers = {"FROZEN HERE"};
  EXPECT_EQ(snap(d, 10.25, 10.25, 0.5, 1, std::nullopt, false, "Sheet").where, SnapWhere::None);
  // The layout's own paper viewport is never searched.
  EXPECT_FALSE(viewport_model_window([] { doc::Viewport v; v.id = 1; v.width = v.height = v.view_height = 1; return v; }(),
                                     Handle{1}));
}

TEST(OrthoGrid, OrthoPoints) {
  Settings s;
  EXPECT_EQ(ortho_point(s, {0, 0}, {5, 3}), (Vec2{5, 0}));
  EXPECT_EQ(ortho_point(s, {0, 0}, {3, -5}), (Vec2{0, -5}));
  EXPECT_EQ(ortho_point(s, {0, 0}, {4, 4}), (Vec2{4, 0}));  // ties go horizontal
  s.snapang = std::numbers::pi / 6;
  const Vec2 p = ortho_point(s, {0, 0}, {10, 1});
  EXPECT_NEAR(std::atan2(p.y, p.x), std::numbers::pi / 6, 1e-12);
  s = Settings{};
  s.isodraft = true;
  s.isoplane = IsoPlane::Top;  // top: 30° and 150°
  const Vec2 q = ortho_point(s, {0, 0}, {10, 1});
  EXPECT_NEAR(std::atan2(q.y, q.x), std::numbers::pi / 6, 1e-12);
}

TEST(OrthoGrid, IsometricLatticeSnapBaseAndPolarAngles) {
  const Vec2 a = iso_snap_point({0.866, 0.5}, 1, {0, 0}, 0);
  EXPECT_DOUBLE_EQ(a.x, 0.8660254037844386);
  EXPECT_DOUBLE_EQ(a.y, 0.5);
  EXPECT_EQ(iso_snap_point({0, 0.9}, 1, {0, 0}, 0), (Vec2{0, 1}));
  EXPECT_EQ(iso_snap_point({0.3, 0.4}, 0, {0, 0}, 0), (Vec2{0.3, 0.4}));
  EXPECT_EQ(iso_snap_point({0.3, 0.4}, -1, {0, 0}, 0), (Vec2{0.3, 0.4}));
  doc::Drawing d = doc::new_drawing();
  doc::set_header_var(d.header, "SNAPANG", doc::HeaderValue{std::string("45")});
  EXPECT_DOUBLE_EQ(snap_base_angle(d).second, std::numbers::pi / 4);
  doc::set_header_var(d.header, "SNAPANG", doc::HeaderValue{std::string("abc")});
  EXPECT_EQ(snap_base_angle(d).second, 0);
  doc::set_header_var(d.header, "SNAPBASE", doc::HeaderValue{geom::Vec3{NAN, 1, 0}});
  EXPECT_EQ(snap_base_angle(d).first, (Vec2{0, 0}));
  const auto quarter = polar_angle_list(std::numbers::pi / 2, {}, 0);
  ASSERT_EQ(quarter.size(), 4u);
  EXPECT_DOUBLE_EQ(quarter[3], 3 * std::numbers::pi / 2);
  EXPECT_EQ(polar_angle_list(0.5 * std::numbers::pi / 180, {1.0}, 0).size(), 360u);
  EXPECT_EQ(polar_angle_list(std::numbers::pi / 2, {std::numbers::pi, 0.25}, 0).size(), 5u);  // π repeats
  EXPECT_EQ(polar_angle_list(1e-7, {0.5, NAN}, 0).size(), 2u);
  EXPECT_EQ(normalize_angle(-std::numbers::pi / 2), 3 * std::numbers::pi / 2);
  EXPECT_EQ(normalize_angle(INFINITY), 0);
}

}  // namespace
}  // namespace quodra::engine
