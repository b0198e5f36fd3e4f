// Entity and space boxes: exact curve bounds, wide polylines, laid-out texts, block
// contents under their reference's transform, dimensions by their blocks, and what a
// space counts.
#include "render/entity_extents.h"

#include <gtest/gtest.h>

#include <cmath>

#include "doc/drawing.h"
#include "render/text_boxes.h"

namespace quodra::render {
namespace {

using geom::Extents;
using geom::Vec2;

doc::Entity entity(doc::EntityKind kind, std::uint64_t handle = 0x100) {
  doc::Entity e;
  e.handle = doc::Handle{handle};
  e.kind = std::move(kind);
  return e;
}

void expect_box(const Extents& got, Extents want, const char* what) {
  EXPECT_NEAR(got.min.x, want.min.x, 1e-9) << what;
  EXPECT_NEAR(got.min.y, want.min.y, 1e-9) << what;
  EXPECT_NEAR(got.max.x, want.max.x, 1e-9) << what;
  EXPECT_NEAR(got.max.y, want.max.y, 1e-9) << what;
}

doc::LwPolyline straight(double const_width, double start_width = 0, double end_width = 0) {
  doc::LwPolyline p;
  p.vertices = {{{0, 0}, 0, start_width, end_width}, {{10, 0}}};
  p.const_width = const_width;
  return p;
}

TEST(EntityExtents, CurvesAreBoundedExactly) {
  const doc::Drawing d = doc::new_drawing();
  doc::Ellipse turned;  // major axis along y, half as wide
  turned.center = {5, 5, 0};
  turned.major = {0, 4, 0};
  turned.ratio = 0.5;
  doc::Ellipse turned_half = turned;  // from the right end through the top to the left
  turned_half.start = -geom::kPi / 2;
  turned_half.end = geom::kPi / 2;
  doc::Ellipse quarter;  // x radius 2, y radius 1, from the top to the left end
  quarter.major = {2, 0, 0};
  quarter.ratio = 0.5;
  quarter.start = geom::kPi / 2;
  quarter.end = geom::kPi;
  doc::LwPolyline half_circle;  // a bulge of 1: the half circle below the chord
  half_circle.vertices = {{{0, 0}, 1}, {{2, 0}}};
  doc::Hatch bulged;
  bulged.loops.push_back(doc::HatchLoop{half_circle.vertices});
  doc::HatchLoop edge_loop;
  edge_loop.edges = {{doc::HatchEdge::Line{{-3, 1}, {4, 2}}}};
  doc::Hatch edges;
  edges.loops.push_back(edge_loop);
  const struct {
    const char* what;
    doc::EntityKind kind;
    Extents want;
  } cases[] = {
      {"line", doc::Line{{0, 0, 0}, {10, 5, 0}}, {{0, 0}, {10, 5}}},
      {"circle of negative radius", doc::Circle{{0, 0, 0}, -2}, {{-2, -2}, {2, 2}}},
      {"quarter arc", doc::Arc{{0, 0, 0}, 1, 0, geom::kPi / 2}, {{0, 0}, {1, 1}}},
      {"arc over the top", doc::Arc{{10, 10, 0}, 2, geom::kPi / 4, 3 * geom::kPi / 4},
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
      {"table hangs from its corner", doc::Table{{0, 0, 0}, {10, 20}, {5, 5}}, {{0, -10}, {30, 0}}},
  };
  for (const auto& c : cases) expect_box(entity_extents(d, entity(c.kind)), c.want, c.what);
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
  EXPECT_TRUE(entity_extents(d, entity(doc::XLine{})).is_empty());
  EXPECT_TRUE(entity_extents(d, entity(doc::Ray{})).is_empty());
}

TEST(EntityExtents, TextsAreMeasuredByTheirLayout) {
  const doc::Drawing d = doc::new_drawing();
  doc::Text t;
  t.insert = {10, 20, 0};
  t.height = 2.5;
  t.value = "WWWW";
  Extents want;
  const auto corners = text_corners(d, t);
  for (Vec2 c : *corners) want.add(c);
  expect_box(entity_extents(d, entity(t)), want, "text");
  // The layout sees the glyphs: four wide letters take more room than four narrow ones.
  doc::Text narrow = t;
  narrow.value = "iiii";
  EXPECT_LT(entity_extents(d, entity(narrow)).max.x, want.max.x);
  t.value = "  ";
  EXPECT_TRUE(entity_extents(d, entity(t)).is_empty());

  doc::MText m;
  m.insert = {0, 0, 0};
  m.height = 1;
  m.contents = "two\\Plines of text";
  m.attach = 5;
  Extents mwant;
  const auto mcorners = mtext_corners(d, m);
  for (Vec2 c : *mcorners) mwant.add(c);
  expect_box(entity_extents(d, entity(m)), mwant, "mtext");
  EXPECT_LT(mwant.min.y, -0.5);  // two lines about the middle

  // A definition standing in a space shows its tag, not its default value.
  doc::AttDef def;
  def.tag = "A_LONG_TAG";
  def.text.value = "x";
  def.text.height = 1;
  doc::Text tag = def.text;
  tag.value = def.tag;
  EXPECT_NEAR(entity_extents(d, entity(def)).max.x, entity_extents(d, entity(tag)).max.x, 1e-9);
}

// A block whose members span (0, 0) to (1, 1), with a constant and a prompted attribute
// definition far away.
doc::Drawing block_drawing() {
  doc::Drawing d = doc::new_drawing();
  auto b = std::make_shared<doc::BlockDefinition>();
  b->name = "B";
  b->entities.upsert(entity(doc::Line{{0, 0, 0}, {1, 1, 0}}, 0x200));
  doc::AttDef prompted;
  prompted.tag = "FAR";
  prompted.text.insert = {100, 100, 0};
  prompted.text.value = "far";
  b->entities.upsert(entity(prompted, 0x201));
  d.blocks["B"] = b;
  doc::Layer off;
  off.name = "OFF";
  off.on = false;
  doc::Layer frozen;
  frozen.name = "FROZEN";
  frozen.frozen = true;
  d.layers.push_back(off);
  d.layers.push_back(frozen);
  return d;
}

TEST(EntityExtents, BlockReferencesMeasureTheirContentAsPlaced) {
  const doc::Drawing d = block_drawing();
  doc::Insert ins;
  ins.block = "B";
  ins.insert = {10, 10, 0};
  ins.scale = {2, 3, 1};
  ins.rotation = geom::kPi / 2;
  expect_box(entity_extents(d, entity(ins)), {{7, 10}, {10, 12}}, "turned and scaled");
  ins.cols = 3;
  ins.col_spacing = 5;
  expect_box(entity_extents(d, entity(ins)), {{7, 10}, {10, 22}}, "array: spacing turned, not scaled");

  doc::Insert missing;
  missing.block = "NONE";
  EXPECT_TRUE(entity_extents(d, entity(missing)).is_empty());

  // Attributes count by their values where they stand, unless invisible or their
  // layer is frozen; a layer that is off counts for the whole space only.
  doc::Attrib a;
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
  doc::Drawing with_ref = d;
  with_ref.model.upsert(entity(missing));
  EXPECT_GE(space_extents(with_ref, std::nullopt).max.x, 50);
}

TEST(EntityExtents, DimensionsUseTheirBlockOrTheirGraphics) {
  doc::Drawing d = block_drawing();
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{};
  dim.p13 = {0, 0, 0};
  dim.p14 = {360, 0, 0};
  dim.defpt = {360, -36, 0};
  dim.text_mid = {180, -500, 0};  // not placed by the user: not counted
  dim.block = "B";
  expect_box(entity_extents(d, entity(dim)), {{0, -36}, {360, 1}}, "points and block");
  dim.user_text_pos = true;
  EXPECT_EQ(entity_extents(d, entity(dim)).min.y, -500);
  // Without its block the dimension is measured by what it would be drawn with: the
  // dimension text stands beside the dimension line, below the defining points' box.
  dim.user_text_pos = false;
  dim.block.reset();
  const Extents drawn = entity_extents(d, entity(dim));
  EXPECT_LE(drawn.min.y, -36);
  EXPECT_GT(drawn.max.y - drawn.min.y, 36);
}

TEST(EntityExtents, ASpaceCountsWhatIsShownOrMerelyOff) {
  doc::Drawing d = block_drawing();
  EXPECT_TRUE(space_extents(d, std::nullopt).is_empty());
  d.model.upsert(entity(doc::Line{{0, 0, 0}, {1, 1, 0}}, 0x300));
  doc::Entity off = entity(doc::Point{{-5, -5, 0}}, 0x301);
  off.common.layer = "OFF";
  doc::Entity frozen = entity(doc::Point{{50, 50, 0}}, 0x302);
  frozen.common.layer = "FROZEN";
  doc::Entity invisible = entity(doc::Point{{60, 60, 0}}, 0x303);
  invisible.common.visible = false;
  d.model.upsert(off), d.model.upsert(frozen), d.model.upsert(invisible);
  d.model.upsert(entity(doc::XLine{}, 0x304));
  doc::Entity hidden = entity(doc::Point{{70, 70, 0}}, 0x305);
  d.model.upsert(hidden);
  d.hidden_handles.insert(0x305);
  expect_box(space_extents(d, std::nullopt), {{-5, -5}, {1, 1}}, "model");
  EXPECT_TRUE(space_extents(d, "layout1").is_empty());  // names match exactly
}

TEST(EntityExtents, ABlockInsideItselfEnds) {
  doc::Drawing d = doc::new_drawing();
  auto b = std::make_shared<doc::BlockDefinition>();
  b->name = "SELF";
  doc::Insert self;
  self.block = "SELF";
  self.insert = {1, 0, 0};
  b->entities.upsert(entity(doc::Line{{0, 0, 0}, {0, 1, 0}}, 0x200));
  b->entities.upsert(entity(self, 0x201));
  d.blocks["SELF"] = b;
  const Extents box = entity_extents(d, entity(self));
  EXPECT_FALSE(box.is_empty());
  EXPECT_LE(box.max.x, 17);
}

}  // namespace
}  // namespace quodra::render
