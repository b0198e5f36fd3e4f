// Which names a paste finds already present, and the records a snapshot carries.
#include "engine/clipboard/clipboard_snapshot.h"
#include "engine/names/unique_block_names.h"

#include <gtest/gtest.h>

namespace quodra::engine {
namespace {

TEST(ClipboardNames, FoundWhateverTheirCase) {
  const std::unordered_set<std::string> target = {"WALLS", "0"};
  EXPECT_TRUE(name_set_contains_upper(target, "walls"));
  EXPECT_TRUE(name_set_contains_upper(target, "Walls"));
  EXPECT_FALSE(name_set_contains_upper(target, "wall"));
  // Only ASCII letters fold: a name differing in another letter's case is another name.
  EXPECT_FALSE(name_set_contains_upper({"ÄRA"}, "ära"));

  // An object on layer walls takes the source's layer Walls into the snapshot.
  doc::Drawing source = doc::new_drawing();
  doc::ensure_layer(source, "Walls");
  doc::Common on_walls;
  on_walls.layer = "walls";
  const doc::Drawing snapshot = clipboard_snapshot(source, {doc::Entity{doc::Handle{1}, on_walls, doc::Line{}}});
  ASSERT_EQ(snapshot.layers.size(), 1u);
  EXPECT_EQ(snapshot.layers[0].name, "Walls");
}

TEST(ClipboardMerge, CountsWhatItAddsAndRefusesWithoutHandles) {
  // The source: a layer the receiving drawing has in another case, a new layer and a
  // text style, and an anonymous block *U1 (taken there) holding a line.
  doc::Drawing source = doc::new_drawing();
  doc::ensure_layer(source, "Walls");
  doc::ensure_layer(source, "New");
  doc::TextStyle notes;
  notes.name = "Notes";
  source.text_styles.push_back(notes);
  doc::BlockDefinition anon = doc::new_block_definition("*U1");
  anon.anonymous = true;
  doc::store_upsert_entity(anon.entities, doc::Entity{doc::Handle{0x50}, doc::default_common(), doc::Line{}});
  source.blocks["*U1"] = std::make_shared<const doc::BlockDefinition>(std::move(anon));

  const auto receiving = [] {
    doc::Drawing d = doc::new_drawing();
    doc::ensure_layer(d, "WALLS");
    doc::BlockDefinition taken = doc::new_block_definition("*U1");
    taken.anonymous = true;
    d.blocks["*U1"] = std::make_shared<const doc::BlockDefinition>(std::move(taken));
    return d;
  };
  doc::Drawing into = receiving();
  auto merged = merge_drawing_tables(into, source);
  ASSERT_TRUE(merged) << merged.error();
  EXPECT_EQ(merged->layers, 1u);  // New only
  EXPECT_EQ(merged->styles, 1u);  // Notes
  EXPECT_EQ(merged->blocks, (BlockRenames{{"*U1", "*U2"}}));
  ASSERT_TRUE(into.blocks.contains("*U2"));
  EXPECT_EQ(into.blocks.at("*U2")->entities.count(), 1u);

  // A saturated handle seed would give the copied line a handle that may be in use.
  doc::Drawing full = receiving();
  full.handle_seed = UINT64_MAX;
  auto refused = merge_drawing_tables(full, source);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), doc::kHandlesExhausted);
}

// What refers to a block that was copied under another name follows it: a reference, a
// dimension's picture and a multileader's block content; a dimension loses its associations.
TEST(ClipboardMerge, ReferencesFollowARenamedBlock) {
  const BlockRenames renames{{"*U1", "*U2"}};
  doc::Dimension dim;
  dim.block = "*U1";
  dim.assoc.push_back({});
  doc::MLeader leader;
  leader.block = doc::Insert{.block = "*U1"};
  const doc::EntityKind kinds[] = {doc::Insert{.block = "*U1"}, dim, leader};
  for (const doc::EntityKind& kind : kinds) {
    doc::Drawing into = doc::new_drawing();
    const doc::Entity pasted = prepare_pasted_entity(into, doc::Entity{doc::Handle{7}, doc::default_common(), kind}, renames);
    EXPECT_NE(pasted.handle, doc::Handle{7});
    if (const auto* i = pasted.kind.get_if<doc::Insert>()) {
      EXPECT_EQ(i->block, "*U2");
    }
    if (const auto* d = pasted.kind.get_if<doc::Dimension>()) {
      EXPECT_EQ(d->block, std::optional<std::string>("*U2"));
      EXPECT_TRUE(d->assoc.empty());
    }
    if (const auto* m = pasted.kind.get_if<doc::MLeader>()) {
      EXPECT_EQ(m->block->block, "*U2");
    }
  }
}

}  // namespace
}  // namespace quodra::engine
