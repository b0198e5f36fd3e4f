// Block references drawn through cached block geometry match the references drawn one
// by one, and the geometry is built once.
#include "render/block_instances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "doc/drawing.h"
#include "doc/entity_store.h"
#include "doc/header_vars.h"
#include "render/render_view.h"

namespace quodra::render {
namespace {

doc::Drawing drawing_with_references() {
  doc::Drawing d = doc::new_drawing();
  doc::BlockDefinition b = doc::new_block_definition("B");
  // A base point away from the origin makes the tests notice a transform that forgets to subtract
  // it.
  b.base_point = {1, 1, 0};
  doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(d), doc::default_common(),
                                                   doc::Line{{1, 1, 0}, {4, 1, 0}}});
  doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(d), doc::default_common(),
                                                   doc::Line{{2, 2, 0}, {2, 5, 0}}});
  // The definition is shared as const, so its entities have to be complete before this.
  d.blocks["B"] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  // Each row holds x, y, scale and rotation. Two references have scale 1 and one has scale 2,
  // which the build counts below rely on.
  const double placements[][4] = {{0, 0, 1, 0}, {10, 5, 2, 0.5}, {-3, 7, 1, 2}};
  for (const auto& p : placements) {
    doc::Insert ref{.block = "B", .insert = {p[0], p[1], 0}, .scale = {p[2], p[2], 1}, .rotation = p[3]};
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), ref);
  }
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {0, 9, 0}});
  return d;
}

std::vector<std::pair<double, double>> points_of(const DisplayList& l) {
  std::vector<std::pair<double, double>> out;
  // Rounding to a millionth hides the tiny differences between transforming finished points and
  // drawing them in place. Sorting is needed because expansion puts instances after the direct
  // list, while the flat view has its own order.
  for (const geom::Vec2& v : l.vertices) out.emplace_back(std::round(v.x * 1e6), std::round(v.y * 1e6));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(BlockInstances, ExpandedViewDrawsWhatTheReferencesDraw) {
  const doc::Drawing d = drawing_with_references();
  BlockGeometryCache cache;
  const InstancedDisplay view = render_model_instanced(d, RenderOptions{}, cache);
  // The plain line is the fourth entity in model space and goes into the direct list.
  EXPECT_EQ(view.instances.size(), 3u);
  const DisplayList flat = render_view_serial(d, std::nullopt, RenderOptions{}, false);
  const DisplayList expanded = expand_instances(view);
  // Points alone would not show a polyline split or joined differently, so the primitives are
  // counted as well.
  EXPECT_EQ(expanded.primitives.size(), flat.primitives.size());
  EXPECT_EQ(points_of(expanded), points_of(flat));
}

// Attributes of an instanced reference follow the same rules as when it is drawn whole:
// ATTMODE 2 shows an invisible one, a definition lends its colour, and a constant
// definition shows with the block's contents.
TEST(BlockInstances, AttributesAsTheReferencesDrawThem) {
  doc::Drawing d = drawing_with_references();
  doc::BlockDefinition b = doc::new_block_definition("A");
  doc::AttDef tag, fixed;
  tag.tag = "T";
  tag.text.value = "-";
  fixed.tag = "K";
  fixed.text.value = "-";
  fixed.constant = true;
  doc::Common red = doc::default_common();
  // The red is set on the definition alone and not on the attribute, so red primitives show that
  // the colour was lent.
  red.color = doc::Color::index(1);
  doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(d), red, tag});
  doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(d), doc::default_common(), fixed});
  d.blocks["A"] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  doc::Attrib shown, hidden;
  shown.tag = "T";
  shown.text.value = "-";
  // No definition in the block has this tag, so this attribute has none to take a colour from.
  hidden.tag = "X";
  hidden.text.value = "-";
  hidden.invisible = true;
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(),
                        doc::Insert{.block = "A", .insert = {20, 0, 0}, .attribs = {shown, hidden}});
  // Set before both renderings, so that the instanced and the flat view work under the same mode.
  doc::set_header_var(d.header, "ATTMODE", doc::HeaderValue{std::int64_t{2}});
  BlockGeometryCache cache;
  const DisplayList expanded = expand_instances(render_model_instanced(d, RenderOptions{}, cache));
  const DisplayList flat = render_view_serial(d, std::nullopt, RenderOptions{}, false);
  EXPECT_EQ(points_of(expanded), points_of(flat));
  auto reds = [](const DisplayList& l) {
    return std::count_if(l.primitives.begin(), l.primitives.end(), [](const auto& p) { return p.red == 255 && p.green == 0; });
  };
  // Without this the comparison below would also pass if neither view drew anything red.
  EXPECT_GT(reds(flat), 0);
  EXPECT_EQ(reds(expanded), reds(flat));
}

TEST(BlockInstances, ExpansionStopsAtThePointBudget) {
  const doc::Drawing d = drawing_with_references();
  BlockGeometryCache cache;
  const InstancedDisplay view = render_model_instanced(d, RenderOptions{}, cache);
  const std::size_t direct = view.direct.vertices.size();
  const std::size_t one = view.geometry.at(view.instances.at(0).geometry)->vertices.size();
  // The block holds just lines, so its vertices are all it adds to the count. The first instance
  // exactly reaches the budget and is drawn; the second would pass it.
  EXPECT_EQ(expand_instances(view, direct + one).vertices.size(), direct + one);
  // With no room for an instance the direct list still comes out complete.
  EXPECT_EQ(expand_instances(view, direct).vertices.size(), direct);
}

TEST(BlockInstances, GeometryBuiltOncePerBlockStyleAndSize) {
  doc::Drawing d = drawing_with_references();
  // The same cache serves all three renderings, so its counters add up across them.
  BlockGeometryCache cache;
  (void)render_model_instanced(d, RenderOptions{}, cache);
  EXPECT_EQ(cache.builds(), 2u);  // scales 1 (twice) and 2
  (void)render_model_instanced(d, RenderOptions{}, cache);
  // Neither the blocks nor the tables changed, so the second view finds both entries.
  EXPECT_EQ(cache.builds(), 2u);
  // A layer change can change every colour the geometry holds: built again.
  d.layers.front().color = doc::Color::index(1);
  const InstancedDisplay red = render_model_instanced(d, RenderOptions{}, cache);
  // The counter runs on when the cache is emptied: 2 from before and 2 rebuilt. The size below
  // counts just the entries held now.
  EXPECT_EQ(cache.builds(), 4u);
  EXPECT_EQ(cache.size(), 2u);
  // Three instances refer to two lists, as the two references at scale 1 share theirs.
  EXPECT_EQ(red.geometry.size(), 2u);
}

}  // namespace
}  // namespace quodra::render
