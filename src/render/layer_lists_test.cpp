// Per-layer lists merge to the same list as a whole render, and a layer switch redraws
// only its own group (and the group of objects that draw block content); layers that
// do not plot stay off sheets and exports.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "render/layer_lists.h"
#include "render/render_view.h"
#include "render/test_drawing.h"

namespace quodra::render {
namespace {

void expect_same(const DisplayList& a, const DisplayList& b) {
  ASSERT_EQ(a.primitives.size(), b.primitives.size());
  for (std::size_t i = 0; i < a.primitives.size(); ++i) {
    DisplayPrimitive p = a.primitives[i], q = b.primitives[i];
    const auto& pv = uses_fill_vertices(p.kind) ? a.fill_vertices : a.vertices;
    const auto& qv = uses_fill_vertices(q.kind) ? b.fill_vertices : b.vertices;
    ASSERT_TRUE(std::equal(pv.begin() + p.first, pv.begin() + p.first + p.count, qv.begin() + q.first,
                           qv.begin() + q.first + q.count))
        << "primitive " << i;
    p.first = q.first = 0;
    ASSERT_EQ(p, q) << "primitive " << i;
  }
  EXPECT_EQ(a.extents, b.extents);
}

TEST(LayerDisplayLists, MergeKeepsDrawOrderAndRedrawsOnlyWhatChanged) {
  doc::Drawing d = mixed_drawing(3000);
  for (int i = 0; i < 5; ++i) d.layers.push_back(doc::new_layer(fmt::format("L{}", i)));
  std::size_t n = 0;
  for (const auto& chunk : d.model.chunks())
    for (const auto& e : chunk->entities) {
      const std::string layer = fmt::format("l{}", n++ % 5);  // folded spellings join their layer
      doc::store_edit_entity(d.model, e->handle, [&](doc::Entity& x) { x.common.layer = layer; });
    }
  d.blocks["CELL"] = [&] {
    auto b = std::make_shared<doc::BlockDefinition>(*d.blocks["CELL"]);
    doc::store_edit_entity(b->entities, doc::Handle{0x90000000}, [](doc::Entity& x) { x.common.layer = "L3"; });
    return b;
  }();
  RenderOptions o;
  LayerDisplayLists lists;
  EXPECT_EQ(lists.update(d, o), 6u);  // five layers and the block-content group
  expect_same(lists.shown(), render_view_serial(d, std::nullopt, o, false));
  EXPECT_EQ(lists.update(d, o), 0u);

  auto layer = [&](const char* name) -> doc::Layer& {
    return *std::find_if(d.layers.begin(), d.layers.end(), [&](const doc::Layer& l) { return l.name == name; });
  };
  layer("L1").frozen = true;
  EXPECT_EQ(lists.update(d, o), 2u);
  expect_same(lists.shown(), render_view_serial(d, std::nullopt, o, false));
  layer("L3").on = false;  // which also holds block content
  layer("L1").frozen = false;
  EXPECT_EQ(lists.update(d, o), 3u);
  expect_same(lists.shown(), render_view_serial(d, std::nullopt, o, false));

  // Any other change draws everything again.
  (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, doc::Line{{0, 0, 0}, {5, 5, 0}});
  EXPECT_EQ(lists.update(d, o), 7u);
  expect_same(lists.shown(), render_view_serial(d, std::nullopt, o, false));
  // So does a reference edit, which fades what it does not edit.
  d.reference_edit = doc::ReferenceEdit{};
  d.reference_edit->fade = 50;
  EXPECT_EQ(lists.update(d, o), 7u);
  expect_same(lists.shown(), render_view_serial(d, std::nullopt, o, false));
}

}  // namespace
}  // namespace quodra::render

namespace quodra::render {
namespace {

TEST(LayersThatDoNotPlot, StayOffSheetsAndExportsButShowOnTheCanvas) {
  doc::Drawing d = doc::new_drawing();  // Defpoints does not plot
  for (const char* layer : {"0", "Defpoints"}) {
    doc::Common c;
    c.layer = layer;
    (void)doc::add_entity(d, doc::Space::model(), c, doc::Line{{0, 0, 0}, {10, 0, 0}});
  }
  RenderOptions canvas, exported;
  exported.unplotted_layers = false;
  EXPECT_EQ(render_view(d, std::nullopt, canvas, false).primitives.size(), 2u);
  EXPECT_EQ(render_view(d, std::nullopt, exported, false).primitives.size(), 1u);
  EXPECT_EQ(render_view(d, std::nullopt, canvas, true).primitives.size(), 1u);
}

}  // namespace
}  // namespace quodra::render
