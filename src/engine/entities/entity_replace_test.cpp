// Replacing an entity's properties or geometry in place.
#include "engine/entities/entity_replace.h"

#include <gtest/gtest.h>

#include "doc/block_definition.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/mline_geometry.h"
#include "doc/mline_style.h"

namespace quodra::engine {
namespace {

// Replaces properties and geometry through the two functions under test and reads the results back
// by handle. The first test covers model space and a layout, the draw order and a copy of the
// drawing taken beforehand; the second covers handles that must not be found. on_layer makes
// default properties that differ only in the layer, so a layer name shows which record is being
// read.
doc::Common on_layer(std::string layer) {
  doc::Common c = doc::default_common();
  c.layer = std::move(layer);
  return c;
}

TEST(EntityReplace, InPlaceInEverySpaceWithSnapshotsKept) {
  doc::Drawing d = doc::new_drawing();
  const doc::Handle first = *doc::add_entity(d, doc::Space::model(), on_layer("0"), doc::Line{{0, 0, 0}, {1, 0, 0}});
  const doc::Handle model = *doc::add_entity(d, doc::Space::model(), on_layer("0"), doc::Line{{0, 0, 0}, {1, 1, 0}});
  const doc::Handle last = *doc::add_entity(d, doc::Space::model(), on_layer("0"), doc::Circle{{0, 0, 0}, 1});
  const doc::Handle paper = *doc::add_entity(d, doc::Space::paper("Layout1"), on_layer("0"), doc::Circle{{0, 0, 0}, 2});
  // Taken after the four adds and before any replacement, so it shows whether an edit reaches
  // records that a copy of the drawing also holds.
  const doc::Drawing before = d;

  ASSERT_TRUE(replace_entity_common(d, paper, on_layer("Notes")));
  EXPECT_EQ((*doc::entity_by_handle(d, paper))->common.layer, "Notes");
  EXPECT_TRUE((*doc::entity_by_handle(d, paper))->kind.is<doc::Circle>());

  doc::Common styled = on_layer("Walls");
  styled.color = doc::Color::index(5);
  ASSERT_TRUE(replace_entity_common(d, model, styled));
  // The same entity changes twice, properties first and then geometry, so the checks below also
  // show that the second change kept the first.
  doc::MLine ml = doc::new_mline(doc::standard_mline_style(), {{0, 0}, {5, 0}}, false, doc::MLineJustification::Zero, 1);
  ASSERT_TRUE(replace_geometry_with_mline(d, model, ml));
  const doc::Entity& e = **doc::entity_by_handle(d, model);
  EXPECT_EQ(e.handle, model);
  EXPECT_EQ(e.common, styled);
  EXPECT_EQ(*e.kind.get_if<doc::MLine>(), ml);
  std::vector<doc::Handle> order;
  // The replaced entity was added between two others, so one that was removed and appended again
  // would show up last.
  d.model.for_each([&](const doc::Entity& x) { order.push_back(x.handle); });
  EXPECT_EQ(order, (std::vector<doc::Handle>{first, model, last}));

  // The copy taken before still holds the old records.
  EXPECT_EQ((*doc::entity_by_handle(before, model))->common.layer, "0");
  EXPECT_TRUE((*doc::entity_by_handle(before, model))->kind.is<doc::Line>());
  EXPECT_EQ((*doc::entity_by_handle(before, paper))->common.layer, "0");
}

TEST(EntityReplace, MissingAndBlockEntitiesAreNotFound) {
  doc::Drawing d = doc::new_drawing();
  auto block = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("PART"));
  doc::Entity inner{doc::Handle{0x500}, on_layer("0"), doc::Line{{0, 0, 0}, {1, 0, 0}}};
  // Put straight into the block's own store, so neither model space nor a layout holds this
  // handle.
  doc::store_upsert_entity(block->entities, inner);
  d.blocks["PART"] = block;
  const doc::Handle gone = *doc::add_entity(d, doc::Space::model(), on_layer("0"), doc::Circle{{0, 0, 0}, 1});
  // Leaves a handle that was valid once, the second way of not being found.
  doc::remove_entity_by_handle(d, gone);
  for (doc::Handle h : {doc::Handle{0x500}, gone}) {
    auto r = replace_entity_common(d, h, on_layer("X"));
    ASSERT_FALSE(r);
    // The handle is printed in decimal: 0x500 reads as "no such entity Handle(1280)".
    EXPECT_EQ(doc::doc_error_display(r.error()), "no such entity Handle(" + std::to_string(h.value) + ")");
    EXPECT_FALSE(replace_geometry_with_mline(d, h, doc::MLine{}));
  }
  // The refused calls also left the block's entity alone.
  EXPECT_EQ((*doc::store_entity_by_handle(d.blocks["PART"]->entities, doc::Handle{0x500}))->common.layer, "0");
}

}  // namespace
}  // namespace quodra::engine
