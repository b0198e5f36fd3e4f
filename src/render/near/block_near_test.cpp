// Block text margins and block pick boxes: what each kind contributes, nesting,
// attribute modes, the cache, and the two box tests.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "doc/block_definition.h"
#include "doc/header_vars.h"
#include "doc/layer.h"
#include "render/near/block_geometry.h"
#include "render/near/block_margins.h"
#include "render/text_boxes.h"

namespace quodra::render {
namespace {

using geom::Extents;
using geom::Vec2;

// Counts up across all tests so that members put into one block carry different handles and none
// replaces another.
std::uint64_t next_handle = 0x100;

doc::Entity entity(doc::EntityKind k, std::string layer = "0") {
  doc::Entity e{doc::Handle{next_handle++}, doc::Common{}, std::move(k)};
  e.common.layer = std::move(layer);
  return e;
}

// A second call with the same name puts a new definition in place of the former one in the
// drawing.
doc::BlockDefinition& add_block(doc::Drawing& d, const std::string& name, std::vector<doc::Entity> members) {
  auto b = std::make_shared<doc::BlockDefinition>(doc::new_block_definition(name));
  for (doc::Entity& e : members) b->entities.upsert(std::move(e));
  d.blocks[name] = b;
  return *b;
}

doc::Insert ref(std::string block, Vec2 at = {}, Vec2 scale = {1, 1}, double rotation = 0) {
  doc::Insert i;
  i.block = std::move(block);
  i.insert = {at.x, at.y, 0};
  i.scale = {scale.x, scale.y, 1};
  i.rotation = rotation;
  return i;
}

doc::Text text(Vec2 at, std::string value, double height = 2) {
  doc::Text t;
  t.insert = {at.x, at.y, 0};
  t.value = std::move(value);
  t.height = height;
  return t;
}

Extents box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y1}}; }

// Asks at depth 1, where the contents of a reference placed in a space lie. The scratch cache and
// table are new for each call, so only the near context can carry results over.
std::shared_ptr<const BlockTextMargins> margins_of(const doc::Drawing& d, const std::string& name) {
  auto ctx = near_context_cached(d);
  doc::BlockExtentsCache scratch;
  BlockMarginsTable table;
  return block_text_margins(d, *d.blocks.at(name), 1, scratch, *ctx, table);
}

std::shared_ptr<const BlockNearGeometry> geometry_of(const doc::Drawing& d, const std::string& name) {
  return block_geometry_cached(*near_context_cached(d), d, *d.blocks.at(name), 1);
}

// Points on the edge count as held, which matters where a margin brings a corner exactly onto the
// border.
bool holds(const Extents& outer, Vec2 p) {
  return p.x >= outer.min.x && p.x <= outer.max.x && p.y >= outer.min.y && p.y <= outer.max.y;
}

TEST(BlockMargins, QuadReach) {
  const TextQuad q{Vec2{0, 0}, Vec2{4, 0}, Vec2{4, 1}, Vec2{0, 1}};
  // Only the right side sticks out, by 4 − 3.7; the subtraction is not exact in binary, hence the
  // tolerant comparison.
  EXPECT_DOUBLE_EQ(quad_overhang(q, box(0, 0, 3.7, 1)), 0.3);
  EXPECT_EQ(quad_overhang(q, box(-1, -1, 5, 5)), 0.0);
  EXPECT_EQ(quad_overhang(q, Extents{}), INFINITY);
  // One NaN corner makes the whole quad count as having no overhang, even though the corner at x =
  // 4 lies outside the box.
  EXPECT_EQ(quad_overhang({Vec2{NAN, 0}, q[1], q[2], q[3]}, box(0, 0, 1, 1)), 0.0);
  const TextReach own = text_reach(q, Extents{});
  EXPECT_EQ(own.box, box(0, 0, 4, 1));
  EXPECT_EQ(own.margin, 0.0);
  EXPECT_TRUE(text_reach({Vec2{INFINITY, 0}, q[1], q[2], q[3]}, box(0, 0, 1, 1)).box.is_empty());
  EXPECT_TRUE(std::isnan(max_margin(1, NAN)));
  // NaN wins over infinity as well, and from either position.
  EXPECT_TRUE(std::isnan(max_margin(NAN, INFINITY)));
}

TEST(BlockMargins, GeometryHasNoMarginAndTextsReachTheirLaidOutBox) {
  doc::Drawing d = doc::new_drawing();
  add_block(d, "PLAIN", {entity(doc::Line{{0, 0, 0}, {10, 0, 0}}), entity(doc::Arc{{5, 0, 0}, 5, 0, 3})});
  const auto plain = margins_of(d, "PLAIN");
  EXPECT_EQ(plain->margin, 0.0);
  ASSERT_EQ(plain->entries.size(), 2u);
  // Entities without text keep a blank record, neither a box nor a margin.
  for (const TextReach& r : plain->entries) EXPECT_TRUE(r.box.is_empty() && r.margin == 0);

  // A rotated text: the record's margin brings the laid-out box inside the extents.
  doc::Text t = text({0, 0}, "WIDE LABEL WWWW", 2);
  t.rotation = 0.5;
  doc::Entity te = entity(t);
  add_block(d, "LABEL", {entity(doc::Line{{0, 0, 0}, {1, 0, 0}}), te});
  const auto label = margins_of(d, "LABEL");
  const auto corners = text_corners(d, t);
  ASSERT_TRUE(corners);
  // Extents at the same depth margins_of uses, so the margin is checked against the box it was
  // measured from.
  const Extents ext = doc::entity_extents(d, te, 1);
  const double m = label->entries[1].margin;
  // The block's margin is at least that of each record, since the walk keeps the maximum.
  EXPECT_GE(label->margin, m);
  for (Vec2 c : *corners) EXPECT_TRUE(holds({{ext.min.x - m, ext.min.y - m}, {ext.max.x + m, ext.max.y + m}}, c));

  // Hidden texts count for nothing: invisible, or on a layer that is off.
  d.layers.push_back(doc::new_layer("OFF"));
  d.layers.back().on = false;
  // Long and tall beside the unit line, so its reach would show in the margin if the layer were
  // ignored.
  doc::Entity off = entity(text({0, 0}, "HIDDEN TEXT REACHING FAR", 5), "OFF");
  add_block(d, "OFFTEXT", {entity(doc::Line{{0, 0, 0}, {1, 0, 0}}), off});
  const auto hidden = margins_of(d, "OFFTEXT");
  EXPECT_EQ(hidden->margin, 0.0);
  EXPECT_EQ(hidden->entries[1].margin, 0.0);
}

TEST(BlockMargins, NestedReferencesScaleTheirBlocksMargin) {
  doc::Drawing d = doc::new_drawing();
  add_block(d, "INNER", {entity(doc::Line{{0, 0, 0}, {1, 0, 0}}), entity(text({0, 0}, "SOME LONGER TEXT", 3))});
  const double inner = margins_of(d, "INNER")->margin;
  ASSERT_GT(inner, 0);
  // A quarter turn swaps the axes but must not change the factor, which is √(3² + 4²) = 5 both
  // times.
  for (double rotation : {0.0, geom::kPi / 2}) {
    const doc::Insert i = ref("INNER", {}, {3, 4}, rotation);
    EXPECT_NEAR(scaled_by_reference(i, 2), 10, 1e-12);
    EXPECT_EQ(scaled_by_reference(i, 0), 0);
    // Each rotation gets its own copy of the drawing, so the OUTER of one round does not meet the
    // other.
    doc::Drawing nd = d;
    add_block(nd, "OUTER", {entity(i)});
    EXPECT_NEAR(margins_of(nd, "OUTER")->entries[0].margin, 5 * inner, 1e-9 * inner);
  }
  // A chain deeper than the nesting limit ends: the margin stays finite.
  add_block(d, "L0", {entity(doc::Line{{0, 0, 0}, {1, 0, 0}}), entity(text({0, 0}, "TEXT AT THE BOTTOM", 2))});
  for (int i = 1; i <= 20; ++i)
    add_block(d, "L" + std::to_string(i), {entity(ref("L" + std::to_string(i - 1)))});
  EXPECT_TRUE(std::isfinite(margins_of(d, "L20")->margin));
  EXPECT_EQ(geometry_of(d, "L20")->boxes.size(), 1u);
}

TEST(BlockMargins, AttributesByModeAndLayer) {
  doc::Drawing d = doc::new_drawing();
  d.layers.push_back(doc::new_layer("FROZEN"));
  d.layers.back().frozen = true;
  doc::AttDef def;
  def.tag = "TAG";
  def.text = text({0, 0}, "X");
  add_block(d, "TAGGED", {entity(doc::Line{{0, 0, 0}, {1, 0, 0}}), entity(def, "FROZEN")});
  doc::Insert ins = ref("TAGGED");
  doc::Attrib shown;
  // Matches no definition in the block, so the attribute falls back to layer "0" and the frozen
  // layer does not hide it.
  shown.tag = "OTHER";
  shown.text = text({0, 0}, "A LONG ATTRIBUTE VALUE", 2);
  doc::Attrib invisible = shown;
  invisible.invisible = true;
  doc::Attrib on_frozen = shown;
  on_frozen.tag = "tag";  // takes the definition's layer, the case of the tag aside
  // A unit box, which the long value overruns while the attribute is shown.
  const Extents ext = box(0, 0, 1, 1);

  struct Case { std::vector<doc::Attrib> attribs; std::optional<std::int64_t> mode; bool reaches; };
  // A missing ATTMODE must act like 1. The last row shows that a hidden attribute does not keep
  // the next one from being measured.
  const Case cases[] = {
      {{shown}, std::nullopt, true}, {{shown}, 0, false},     {{shown}, 1, true},
      {{invisible}, 1, false},       {{invisible}, 2, true},  {{invisible}, std::nullopt, false},
      {{on_frozen}, 1, false},       {{on_frozen, shown}, 1, true},
  };
  for (const Case& c : cases) {
    // A copy per case, so that a mode set for one row does not leak into the next.
    doc::Drawing cd = d;
    if (c.mode) doc::set_header_var(cd.header, "ATTMODE", *c.mode);
    ins.attribs = c.attribs;
    EXPECT_EQ(attribute_reach(cd, ins, ext).margin > 0, c.reaches) << c.attribs.size() << " " << c.mode.value_or(-1);
  }

  // Inside a block only constant definitions count, invisible ones only with mode 2.
  doc::AttDef constant = def;
  constant.constant = true;
  constant.text = text({0, 0}, "CONSTANT TEXT FAR OUT", 4);
  doc::AttDef hidden = constant;
  hidden.invisible = true;
  add_block(d, "CONST", {entity(doc::Line{{0, 0, 0}, {1, 0, 0}}), entity(constant)});
  // Placed on layer "0", unlike in TAGGED, so it is the missing constant flag and not a frozen
  // layer that keeps its margin at 0.
  add_block(d, "VARIABLE", {entity(doc::Line{{0, 0, 0}, {1, 0, 0}}), entity(def)});
  add_block(d, "HIDDEN", {entity(doc::Line{{0, 0, 0}, {1, 0, 0}}), entity(hidden)});
  EXPECT_GT(margins_of(d, "CONST")->margin, 0);
  EXPECT_EQ(margins_of(d, "VARIABLE")->margin, 0);
  EXPECT_EQ(margins_of(d, "HIDDEN")->margin, 0);
  // HIDDEN was already measured under the former mode. The next check passes only if
  // near_context_cached does not hand back that earlier margin.
  doc::set_header_var(d.header, "ATTMODE", std::int64_t{2});
  EXPECT_GT(margins_of(d, "HIDDEN")->margin, 0);
}

TEST(BlockMargins, ReferenceMarginOfASpace) {
  doc::Drawing d = doc::new_drawing();
  add_block(d, "INNER", {entity(doc::Line{{0, 0, 0}, {1, 0, 0}}), entity(text({0, 0}, "SOME LONGER TEXT", 3))});
  const double inner = margins_of(d, "INNER")->margin;
  const doc::Entity e = entity(ref("INNER", {}, {3, 4}));
  auto ctx = near_context_cached(d);
  // The whole path from a placed reference: the block's margin at depth 1 times 5 for the scales 3
  // and 4. There are no attributes to add to it.
  EXPECT_NEAR(insert_extents_margin(*ctx, d, e, doc::entity_extents(d, e)), 5 * inner, 1e-9 * inner);
  // With empty extents there is nothing to grow, and a line is no reference; both give 0.
  EXPECT_EQ(insert_extents_margin(*ctx, d, e, Extents{}), 0);
  EXPECT_EQ(insert_extents_margin(*ctx, d, entity(doc::Line{}), box(0, 0, 1, 1)), 0);
}

TEST(BlockGeometry, BoxesByKind) {
  doc::Drawing d = doc::new_drawing();
  add_block(d, "LINES", {entity(doc::Line{{0, 0, 0}, {1, 0, 0}}), entity(doc::Line{{0, 0, 0}, {0, 2, 0}}),
                         entity(doc::Line{{5, 5, 0}, {6, 7, 0}})});
  const auto lines = geometry_of(d, "LINES");
  ASSERT_EQ(lines->boxes.size(), 3u);
  // A horizontal line has a box of no height, which still counts as a box and not as empty.
  // Without text or points nothing is padded, so exact comparison holds.
  EXPECT_EQ(lines->boxes[0], box(0, 0, 1, 0));
  EXPECT_EQ(lines->boxes[2], box(5, 5, 6, 7));
  EXPECT_EQ(lines->extents, box(0, 0, 6, 7));
  EXPECT_FALSE(lines->incomplete);

  // The construction line loses its own box and marks the block, but the line beside it keeps its
  // box for picking.
  doc::XLine xl;
  add_block(d, "XL", {entity(doc::Line{{0, 0, 0}, {1, 0, 0}}), entity(xl)});
  const auto with_xline = geometry_of(d, "XL");
  EXPECT_TRUE(with_xline->incomplete);
  EXPECT_TRUE(with_xline->boxes[1].is_empty());
  EXPECT_EQ(with_xline->boxes[0], box(0, 0, 1, 0));

  // The leader lies one level down, so the reference in OUTER is refused through
  // has_unbounded_content and not through its own kind.
  doc::Leader leader;
  leader.vertices = {{0, 0, 0}, {1, 1, 0}};
  add_block(d, "HASLEADER", {entity(leader)});
  add_block(d, "OUTER", {entity(doc::Line{{0, 0, 0}, {1, 0, 0}}), entity(ref("HASLEADER"))});
  const auto outer = geometry_of(d, "OUTER");
  EXPECT_TRUE(outer->incomplete);
  EXPECT_TRUE(outer->boxes[1].is_empty());

  doc::Dimension dim;
  // Names a block the drawing does not have, so there is nothing to expand and no box to trust.
  dim.block = "*D_MISSING";
  add_block(d, "DIM", {entity(dim)});
  EXPECT_TRUE(geometry_of(d, "DIM")->boxes[0].is_empty());
}

// A dimension's block is expanded down to depth 15 only: at 16 the dimension has no box
// and the geometry is incomplete, whether met directly or through a reference.
TEST(BlockGeometry, DimensionsDeeperThanFifteenAreNotExpanded) {
  doc::Drawing d = doc::new_drawing();
  add_block(d, "DB", {entity(doc::Line{{0, 0, 0}, {3, 3, 0}})});
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{0.0};
  dim.block = "DB";
  add_block(d, "HOLD", {entity(dim)});
  add_block(d, "OUTER", {entity(ref("HOLD"))});
  struct Case {
    const char* block;
    std::uint64_t depth;
    bool expanded;
  };
  // HOLD at 15 has its dimension at 15, the last depth allowed. OUTER at 14 puts the same
  // dimension at 15 and still passes; at 15 it lands on 16 and fails.
  for (const Case c : {Case{"HOLD", 15, true}, Case{"HOLD", 16, false}, Case{"OUTER", 14, true},
                       Case{"OUTER", 15, false}}) {
    const auto g = block_geometry_cached(*near_context_cached(d), d, *d.blocks.at(c.block), c.depth);
    ASSERT_EQ(g->boxes.size(), 1u);
    EXPECT_EQ(g->boxes[0].is_empty(), !c.expanded) << c.block << " at " << c.depth;
    EXPECT_EQ(g->incomplete, !c.expanded) << c.block << " at " << c.depth;
  }
}

TEST(BlockGeometry, PointMarkersPadTheirBoxes) {
  doc::Drawing d = doc::new_drawing();
  doc::set_header_var(d.header, "PDMODE", std::int64_t{3});
  // The marker reaches 2 to each side, so the point at (5, 5) fills (3, 3) to (7, 7).
  doc::set_header_var(d.header, "PDSIZE", 2.0);
  add_block(d, "PT", {entity(doc::Point{{5, 5, 0}})});
  EXPECT_EQ(geometry_of(d, "PT")->boxes[0], box(3, 3, 7, 7));
  add_block(d, "HOLDER", {entity(ref("PT", {}, {3, 4}))});
  // The reference's extents are its point at (15, 20), padded by 2 × √(3² + 4²).
  EXPECT_EQ(geometry_of(d, "HOLDER")->boxes[0], box(5, 10, 25, 30));
}

TEST(BlockGeometry, CachedOncePerContextAndShared) {
  doc::Drawing d = doc::new_drawing();
  add_block(d, "LINES", {entity(doc::Line{{0, 0, 0}, {1, 0, 0}})});
  auto ctx = near_context_cached(d);
  const doc::BlockDefinition& b = *d.blocks.at("LINES");
  std::shared_ptr<const BlockNearGeometry> first, second;
  std::thread t1([&] { first = block_geometry_cached(*ctx, d, b, 1); });
  std::thread t2([&] { second = block_geometry_cached(*ctx, d, b, 1); });
  // Both threads must have ended before the two pointers are read.
  t1.join(), t2.join();
  // Both threads may have built the geometry, but try_emplace keeps one result and returns it to
  // both.
  EXPECT_EQ(first, second);
  EXPECT_EQ(block_geometry_cached(*ctx, d, b, 1), first);
  EXPECT_NE(block_geometry_cached(*ctx, d, b, 2), first);  // another depth
  // A definition the context does not know is built each time and never stored.
  const doc::BlockDefinition stranger = b;
  // Both results live until the comparison is done, so different pointers do mean two separate
  // builds.
  EXPECT_NE(block_geometry_cached(*ctx, d, stranger, 1), block_geometry_cached(*ctx, d, stranger, 1));
}

TEST(BlockGeometry, WindowInBlockSpaceAndDisjointBoxes) {
  const Extents w = box(1, 2, 3, 4);
  // A zero scale flattens the block and makes the determinant 0, so there is no way back into its
  // coordinates.
  EXPECT_FALSE(window_in_block_space(w, geom::Affine2::scaling(0, 1)));
  EXPECT_FALSE(window_in_block_space(Extents{}, geom::Affine2::identity()));
  EXPECT_FALSE(window_in_block_space(box(0, 0, INFINITY, 1), geom::Affine2::identity()));
  const auto same = window_in_block_space(w, geom::Affine2::identity());
  ASSERT_TRUE(same);
  // The padding moves the edges outward by a few 1e-9 here: enough to differ from 1, and well
  // within the 1e-6 allowed.
  EXPECT_LT(same->min.x, 1);
  EXPECT_GT(same->min.x, 1 - 1e-6);
  EXPECT_GT(same->max.y, 4);
  // Scaled by 2 and moved by (10, 0): the window comes back halved.
  const auto local = window_in_block_space(box(12, 0, 14, 2), geom::Affine2{2, 0, 0, 2, 10, 0});
  ASSERT_TRUE(local);
  EXPECT_NEAR(local->min.x, 1, 1e-6);
  EXPECT_NEAR(local->max.x, 2, 1e-6);

  struct Case { Extents a, b; bool disjoint; };
  // Boxes sharing the edge x = 1 meet. The last two rows are apart in y, yet a coordinate that is
  // not finite makes the answer false.
  const Case cases[] = {
      {box(0, 0, 1, 1), box(1, 0, 2, 1), false},   {box(0, 0, 1, 1), box(1.5, 0, 2, 1), true},
      {box(0, 0, 1, 1), Extents{}, false},         {box(0, 0, 1, 1), box(0, 2, 1, 3), true},
      {box(0, 0, 1, 1), box(5, 5, NAN, 6), false}, {box(0, 0, 1, 1), box(-INFINITY, 5, 0, 6), false},
  };
  for (const Case& c : cases) EXPECT_EQ(boxes_disjoint(c.a, c.b), c.disjoint) << c.b.min.x;
}

TEST(BlockGeometry, ReferencesOutsideAWindow) {
  doc::Drawing d = doc::new_drawing();
  add_block(d, "SQUARE", {entity(doc::Line{{0, 0, 0}, {1, 1, 0}})});
  doc::XLine xl;
  add_block(d, "ENDLESS", {entity(xl)});
  auto ctx = near_context_cached(d);
  const Extents window = box(100, 100, 110, 110);
  // The block covers (0, 0) to (1, 1), far from the window, and everything in it can be bounded.
  EXPECT_TRUE(insert_outside_window(*ctx, d, entity(ref("SQUARE")), window));
  // Moved to the window's lower left corner, the reference covers (100, 100) to (101, 101) and
  // lies inside.
  EXPECT_FALSE(insert_outside_window(*ctx, d, entity(ref("SQUARE", {100, 100})), window));
  // Its origin is just as far away, but a block with unbounded content is never ruled out, and
  // neither is a missing one.
  EXPECT_FALSE(insert_outside_window(*ctx, d, entity(ref("ENDLESS")), window));
  EXPECT_FALSE(insert_outside_window(*ctx, d, entity(ref("MISSING")), window));
  // Its attribute's laid-out box reaches into the window.
  doc::Insert labelled = ref("SQUARE", {95, 105});
  doc::Attrib a;
  a.tag = "T";
  a.text = text({95, 105}, "AN ATTRIBUTE LONG ENOUGH", 2);
  labelled.attribs = {a};
  EXPECT_FALSE(insert_outside_window(*ctx, d, entity(labelled), window));
}

}  // namespace
}  // namespace quodra::render
