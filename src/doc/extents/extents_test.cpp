// Entity and space boxes: exact curve bounds, wide polylines, estimated texts, block
// contents under their reference's transform, dimensions by their points and blocks,
// annotative objects, what a space counts, and bad numbers.
#include "doc/extents/extents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "doc/anno_scales.h"
#include "doc/dim_text_metrics.h"
#include "doc/drawing.h"
#include "doc/entity/mline_geometry.h"
#include "doc/header_vars.h"

namespace quodra::doc {
namespace {

using geom::Extents;
using geom::Vec2;

Entity entity(EntityKind kind, std::uint64_t handle = 0x100) {
  Entity e;
  e.handle = Handle{handle};
  e.kind = std::move(kind);
  return e;
}

void expect_box(const Extents& got, Extents want, const char* what) {
  EXPECT_NEAR(got.min.x, want.min.x, 1e-9) << what;
  EXPECT_NEAR(got.min.y, want.min.y, 1e-9) << what;
  EXPECT_NEAR(got.max.x, want.max.x, 1e-9) << what;
  EXPECT_NEAR(got.max.y, want.max.y, 1e-9) << what;
}

LwPolyline straight(double const_width, double start_width = 0, double end_width = 0) {
  LwPolyline p;
  p.vertices = {{{0, 0}, 0, start_width, end_width}, {{10, 0}}};
  p.const_width = const_width;
  return p;
}

TEST(EntityExtents, CurvesAreBoundedExactly) {
  const Drawing d = new_drawing();
  Ellipse turned;  // major axis along y, half as wide
  turned.center = {5, 5, 0};
  turned.major = {0, 4, 0};
  turned.ratio = 0.5;
  Ellipse turned_half = turned;  // from the right end through the top to the left
  turned_half.start = -geom::kPi / 2;
  turned_half.end = geom::kPi / 2;
  Ellipse quarter;  // x radius 2, y radius 1, from the top to the left end
  quarter.major = {2, 0, 0};
  quarter.ratio = 0.5;
  quarter.start = geom::kPi / 2;
  quarter.end = geom::kPi;
  LwPolyline half_circle;  // a bulge of 1: the half circle below the chord
  half_circle.vertices = {{{0, 0}, 1}, {{2, 0}}};
  Hatch bulged;
  bulged.loops.push_back(HatchLoop{half_circle.vertices});
  HatchLoop edge_loop;
  edge_loop.edges = {{HatchEdge::Line{{-3, 1}, {4, 2}}}};
  Hatch edges;
  edges.loops.push_back(edge_loop);
  const struct {
    const char* what;
    EntityKind kind;
    Extents want;
  } cases[] = {
      {"line", Line{{0, 0, 0}, {10, 5, 0}}, {{0, 0}, {10, 5}}},
      {"circle of negative radius", Circle{{0, 0, 0}, -2}, {{-2, -2}, {2, 2}}},
      {"quarter arc", Arc{{0, 0, 0}, 1, 0, geom::kPi / 2}, {{0, 0}, {1, 1}}},
      {"arc over the top", Arc{{10, 10, 0}, 2, geom::kPi / 4, 3 * geom::kPi / 4},
       {{10 - std::sqrt(2.0), 10 + std::sqrt(2.0)}, {10 + std::sqrt(2.0), 12}}},
      {"turned ellipse", turned, {{3, 1}, {7, 9}}},
      {"upper half of the turned ellipse", turned_half, {{3, 5}, {7, 9}}},
      {"elliptical arc through the left extreme", quarter, {{-2, 0}, {0, 1}}},
      {"bulged polyline", half_circle, {{0, -1}, {2, 0}}},
      {"constant width", straight(2), {{0, -1}, {10, 1}}},
      {"infinite constant width", straight(INFINITY), {{0, 0}, {10, 0}}},
      {"tapering width", straight(0, 2, 0), {{0, -1}, {10, 1}}},
      {"negative constant width takes the vertex widths", straight(-1, 0, 4), {{0, -2}, {10, 2}}},
      {"hatch loop with a bulge", bulged, {{0, -1}, {2, 0}}},
      {"hatch of edges", edges, {{-3, 1}, {4, 2}}},
      {"table hangs from its corner", Table{{0, 0, 0}, {10, 20}, {5, 5}}, {{0, -10}, {30, 0}}},
      {"whole table sums its sizes as stored", Table{{0, 0, 0}, {10, -30}, {5, 5}}, {{-20, -10}, {0, 0}}},
      {"a sum that is not a number adds nothing", Table{{1, 2, 0}, {10}, {5, NAN}}, {{1, 2}, {11, 2}}},
  };
  for (const auto& c : cases) expect_box(entity_extents(d, entity(c.kind)), c.want, c.what);
  // A multiline is its element lines and caps; its path at y = 0 draws nothing here.
  MLineStyle above = standard_mline_style();
  above.elements = {{2, Color::by_layer(), "ByLayer"}, {1, Color::by_layer(), "ByLayer"}};
  const MLine two = new_mline(above, {{0, 0}, {10, 0}}, false, MLineJustification::Zero, 1);
  expect_box(entity_extents(d, entity(two)), {{0, 1}, {10, 2}}, "multiline with caps");
  above.elements.pop_back();
  MLine one = new_mline(above, {{0, 0}, {10, 0}}, false, MLineJustification::Zero, 1);
  one.no_start_caps = one.no_end_caps = true;
  expect_box(entity_extents(d, entity(one)), {{0, 2}, {10, 2}}, "one element, no caps");
  // A parabola whose middle control point stands at y = 10 reaches y = 5 only.
  geom::Spline arch;
  arch.degree = 2;
  arch.control = {{0, 0}, {5, 10}, {10, 0}};
  arch.knots = {0, 0, 0, 1, 1, 1};
  const Extents b = entity_extents(d, entity(arch));
  EXPECT_EQ(b.min.x, 0);
  EXPECT_EQ(b.min.y, 0);
  EXPECT_EQ(b.max.x, 10);
  EXPECT_GE(b.max.y, 5);
  EXPECT_LT(b.max.y, 5.1);
  EXPECT_TRUE(entity_extents(d, entity(XLine{})).is_empty());
  EXPECT_TRUE(entity_extents(d, entity(Ray{})).is_empty());
  // Half a turn from angle 0 counter-clockwise stays in the upper half of its circle.
  Helix half_turn;
  half_turn.base_radius = half_turn.top_radius = 2;
  half_turn.turns = 0.5;
  const Extents h = entity_extents(d, entity(half_turn));
  EXPECT_NEAR(h.min.x, -2, 0.02);
  EXPECT_NEAR(h.max.x, 2, 0.02);
  EXPECT_NEAR(h.max.y, 2, 0.02);
  EXPECT_NEAR(h.min.y, 0, 0.02);
}

TEST(EntityExtents, TextsAreMeasuredByTheirEstimatedBoxes) {
  const Drawing d = new_drawing();
  Text t;
  t.height = 1;
  t.value = "abc";
  expect_box(entity_extents(d, entity(t)), {{0, 0}, {2.7, 1}}, "text");
  // Turned a quarter, but held flat on paper by the annotative orientation flag.
  t.rotation = geom::kPi / 2;
  Entity flat = entity(t);
  flat.common.set_xdata({RawTag{1001, "AcadAnnoPO"}, RawTag{1070, "1"}});
  expect_box(entity_extents(d, flat), {{0, 0}, {2.7, 1}}, "paper-oriented text");
  expect_box(entity_extents(d, entity(t)), {{-1, 0}, {0, 2.7}}, "turned text");
  t.value = " \\~ ";
  EXPECT_TRUE(entity_extents(d, entity(t)).is_empty());

  MText m;
  m.height = 1;
  m.contents = "ab\\Pabcde\\P";
  m.attach = 5;
  expect_box(entity_extents(d, entity(m)), {{-2, -2.49}, {2, 2.49}}, "mtext");

  // A definition standing in a space shows its tag, not its default value.
  AttDef def;
  def.tag = "TAG";
  def.text.value = "a much longer default";
  def.text.height = 1;
  expect_box(entity_extents(d, entity(def)), {{0, 0}, {2.7, 1}}, "attribute definition");
}

// A block whose members span (0, 0) to (1, 1), with a constant and a prompted attribute
// definition far away.
Drawing block_drawing() {
  Drawing d = new_drawing();
  auto b = std::make_shared<BlockDefinition>();
  b->name = "B";
  b->entities.upsert(entity(Line{{0, 0, 0}, {1, 1, 0}}, 0x200));
  AttDef prompted;
  prompted.tag = "FAR";
  prompted.text.insert = {100, 100, 0};
  prompted.text.value = "far";
  b->entities.upsert(entity(prompted, 0x201));
  d.blocks["B"] = b;
  Layer off;
  off.name = "OFF";
  off.on = false;
  Layer frozen;
  frozen.name = "FROZEN";
  frozen.frozen = true;
  d.layers.push_back(off);
  d.layers.push_back(frozen);
  return d;
}

TEST(EntityExtents, BlockReferencesMeasureTheirContentAsPlaced) {
  const Drawing d = block_drawing();
  Insert ins;
  ins.block = "B";
  ins.insert = {10, 10, 0};
  ins.scale = {2, 3, 1};
  ins.rotation = geom::kPi / 2;
  expect_box(entity_extents(d, entity(ins)), {{7, 10}, {10, 12}}, "turned and scaled");
  ins.cols = 3;
  ins.col_spacing = 5;
  expect_box(entity_extents(d, entity(ins)), {{7, 10}, {10, 22}}, "array: spacing turned, not scaled");

  Insert missing;
  missing.block = "NONE";
  EXPECT_TRUE(entity_extents(d, entity(missing)).is_empty());

  // Attributes count by their values where they stand, unless invisible or their
  // layer is frozen; a layer that is off counts for the whole space only.
  Attrib a;
  a.tag = "FAR";
  a.text.insert = {50, 50, 0};
  a.text.value = "value";
  missing.attribs = {a};
  EXPECT_GE(entity_extents(d, entity(missing)).max.x, 50);
  missing.attribs[0].invisible = true;
  EXPECT_TRUE(entity_extents(d, entity(missing)).is_empty());
  missing.attribs[0].invisible = false;
  missing.attribs[0].props.layer = "FROZEN";
  EXPECT_TRUE(entity_extents(d, entity(missing)).is_empty());
  missing.attribs[0].props.layer = "OFF";
  EXPECT_TRUE(entity_extents(d, entity(missing)).is_empty());
  Drawing with_ref = d;
  with_ref.model.upsert(entity(missing));
  EXPECT_GE(space_extents(with_ref, std::nullopt).max.x, 50);
}

TEST(EntityExtents, DimensionsUseTheirPointsStyleAndBlock) {
  Drawing d = block_drawing();
  Dimension dim;
  dim.kind.v = DimKind::Linear{};
  dim.p13 = {0, 0, 0};
  dim.p14 = {360, 0, 0};
  dim.defpt = {360, -36, 0};
  dim.text_mid = {180, -500, 0};  // not placed by the user: not counted
  dim.block = "B";
  // The points and the feet grown by 2.5 × the style's text height, and the block.
  expect_box(entity_extents(d, entity(dim)), {{-0.45, -36.45}, {360.45, 1}}, "points and block");
  dim.user_text_pos = true;
  EXPECT_NEAR(entity_extents(d, entity(dim)).min.y, -500.45, 1e-9);
  // Without its block (and without a style) the dimension's points, its feet on the
  // dimension line, grown by 2.5 text heights of 0.18 × DIMSCALE.
  dim.user_text_pos = false;
  dim.block.reset();
  dim.style = "none such";
  set_header_var(d.header, "DIMSCALE", HeaderValue{2.0});
  expect_box(entity_extents(d, entity(dim)), {{-0.9, -36.9}, {360.9, 0.9}}, "no style");
  // With a style: its overshoots past the feet, scaled by its scale.
  dim.style = "Standard";
  dim.overrides.emplace();
  (*dim.overrides)["DIMEXE"] = nlohmann::json(100.0);
  const Extents styled = entity_extents(d, entity(dim));
  EXPECT_NEAR(styled.min.y, -136, 1e-9);
}

TEST(EntityExtents, ToleranceFramesMeasureTheirLaidOutFrame) {
  // Two lines, each two text heights tall, the insertion point in the middle of the
  // first line's left end; turned a quarter by the direction vector.
  const Drawing d = new_drawing();
  const double h = dim_text_metrics("Standard", d).height;
  Tolerance tol;
  tol.insert = {10, 10, 0};
  tol.text = "{\\Fgdt;j}%%v0.1%%vA^J{\\Fgdt;r}%%v0.2";
  const Extents flat = entity_extents(d, entity(tol));
  EXPECT_NEAR(flat.min.x, 10, 1e-9);
  EXPECT_NEAR(flat.max.y, 10 + h, 1e-9);
  EXPECT_NEAR(flat.min.y, 10 - 3 * h, 1e-9);
  tol.dir = {0, 1, 0};
  const Extents turned = entity_extents(d, entity(tol));
  EXPECT_NEAR(turned.max.x, 10 + 3 * h, 1e-9);
  EXPECT_NEAR(turned.min.x, 10 - h, 1e-9);
  EXPECT_NEAR(turned.min.y, 10, 1e-9);
  EXPECT_NEAR(turned.max.y - turned.min.y, flat.max.x - flat.min.x, 1e-9);
}

TEST(EntityExtents, ASpaceCountsWhatIsShownOrMerelyOff) {
  Drawing d = block_drawing();
  EXPECT_TRUE(space_extents(d, std::nullopt).is_empty());
  d.model.upsert(entity(Line{{0, 0, 0}, {1, 1, 0}}, 0x300));
  Entity off = entity(Point{{-5, -5, 0}}, 0x301);
  off.common.layer = "OFF";
  Entity frozen = entity(Point{{50, 50, 0}}, 0x302);
  frozen.common.layer = "FROZEN";
  Entity invisible = entity(Point{{60, 60, 0}}, 0x303);
  invisible.common.visible = false;
  d.model.upsert(off), d.model.upsert(frozen), d.model.upsert(invisible);
  d.model.upsert(entity(XLine{}, 0x304));
  Entity hidden = entity(Point{{70, 70, 0}}, 0x305);
  d.model.upsert(hidden);
  d.hidden_handles.insert(0x305);
  expect_box(space_extents(d, std::nullopt), {{-5, -5}, {1, 1}}, "model");
  EXPECT_TRUE(space_extents(d, "layout1").is_empty());  // names match exactly
}

TEST(EntityExtents, ABlockInsideItselfEnds) {
  Drawing d = new_drawing();
  auto b = std::make_shared<BlockDefinition>();
  b->name = "SELF";
  Insert self;
  self.block = "SELF";
  self.insert = {1, 0, 0};
  b->entities.upsert(entity(Line{{0, 0, 0}, {0, 1, 0}}, 0x200));
  b->entities.upsert(entity(self, 0x201));
  d.blocks["SELF"] = b;
  const Extents box = entity_extents(d, entity(self));
  EXPECT_FALSE(box.is_empty());
  EXPECT_LE(box.max.x, 17);
}

TEST(EntityExtents, AnnotativeObjectsMeasureAtTheCurrentScale) {
  Drawing d = new_drawing();
  d.scales = {AnnoScale{"1:1", 1, 1}, AnnoScale{"1:50", 1, 50}, AnnoScale{"1:100", 1, 100}};
  set_header_var(d.header, "CANNOSCALE", HeaderValue{std::string("1:50")});
  Text t;
  t.height = 1;
  t.value = "abc";
  Entity e = entity(t);
  e.common.set_anno_scales({AnnoScale{"1:1", 1, 1}, AnnoScale{"1:50", 1, 50}});
  d.model.upsert(e);
  expect_box(entity_extents(d, e), {{0, 0}, {135, 50}}, "enlarged fifty times");
  expect_box(space_extents(d, std::nullopt), {{0, 0}, {135, 50}}, "in the space too");
  set_header_var(d.header, "CANNOSCALE", HeaderValue{std::string("1:100")});
  expect_box(entity_extents(d, e), {{0, 0}, {2.7, 1}}, "unsupported scale: its first scale");
  set_header_var(d.header, "ANNOALLVISIBLE", HeaderValue{std::int64_t{0}});
  EXPECT_TRUE(entity_extents(d, e).is_empty());
  EXPECT_TRUE(space_extents(d, std::nullopt).is_empty());
  // Measured as stored once nesting has begun.
  expect_box(entity_extents(d, e, 1), {{0, 0}, {2.7, 1}}, "nested");
}

TEST(EntityExtents, WideArcsKeepTheirWidth) {
  const Drawing d = new_drawing();
  LwPolyline p;  // a half circle of radius 1 below the chord, 0.5 wide
  p.vertices = {{{0, 0}, 1}, {{2, 0}}};
  p.const_width = 0.5;
  const Extents b = entity_extents(d, entity(p));
  EXPECT_NEAR(b.min.y, -1.25, 1e-3);
  EXPECT_NEAR(b.min.x, -0.25, 1e-3);
  EXPECT_NEAR(b.max.x, 2.25, 1e-3);
  EXPECT_LE(b.min.y, -1.25);

  // A nearly straight piece, 10 long and 2 wide, covers its width and its tiny sagitta:
  // its radius runs to millions, and a pad of a share of it once made the box hundreds
  // of units across.
  for (double bulge : {1e-6, -1e-6, 1e-9}) {
    LwPolyline s = straight(2);
    s.vertices[0].bulge = bulge;
    const Extents box = entity_extents(d, entity(s));
    EXPECT_NEAR(box.min.x, 0, 1e-4) << bulge;
    EXPECT_NEAR(box.max.x, 10, 1e-4) << bulge;
    EXPECT_NEAR(box.min.y, -1, 1e-4) << bulge;
    EXPECT_NEAR(box.max.y, 1, 1e-4) << bulge;
  }
}

// Numbers that are not finite or overflow never give a NaN box, a crash or a hang:
// what cannot be measured is left out.
TEST(EntityExtents, BadNumbersAreLeftOut) {
  Drawing d = new_drawing();
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  Text huge;
  huge.height = 1e308;
  huge.value = "many characters";
  LwPolyline wide = straight(1e308);
  wide.vertices[1].bulge = nan;
  Spline bad;
  bad.degree = 3;
  bad.control = {{0, 0}, {nan, 1}, {inf, 2}, {3, 3}};
  bad.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  Insert ins;
  ins.block = "B";
  ins.scale = {inf, nan, 1};
  ins.cols = 4000000000u;
  ins.rows = 4000000000u;
  ins.col_spacing = 1e300;
  auto b = std::make_shared<BlockDefinition>();
  b->name = "B";
  b->entities.upsert(entity(Line{{0, 0, 0}, {1, 1, 0}}, 0x200));
  d.blocks["B"] = b;
  MText columns;
  columns.contents = "x";
  columns.width = 1e308;
  columns.columns.emplace();
  columns.columns->count = 65535;
  Tolerance tol;
  tol.text = "%%v%%v^J^J";
  tol.dir = {nan, 0, 0};
  const EntityKind kinds[] = {Line{{nan, 0, 0}, {1, inf, 0}}, Circle{{0, 0, 0}, inf}, Arc{{0, 0, 0}, nan, nan, inf},
                              huge, wide, bad, ins, columns, tol, Image{{0, 0, 0}, {inf, 0, 0}, {0, 1, 0}, {1e308, 1e308}}};
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    const Extents box = entity_extents(d, entity(kinds[i], 0x300 + i));
    for (double v : {box.min.x, box.min.y, box.max.x, box.max.y}) EXPECT_FALSE(std::isnan(v)) << i;
    if (!box.is_empty()) {
      EXPECT_TRUE(geom::is_finite(box.min) && geom::is_finite(box.max)) << i;
    }
    d.model.upsert(entity(kinds[i], 0x300 + i));
  }
  const Extents all = space_extents(d, std::nullopt);
  EXPECT_TRUE(all.is_empty() || (geom::is_finite(all.min) && geom::is_finite(all.max)));
}

}  // namespace
}  // namespace quodra::doc
