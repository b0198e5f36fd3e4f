/*
 * Checks the walks on a small drawing that the fixture builds anew for each test, with helpers
 * that put entities into model space, a layout or a block definition. Many expectations compare
 * whole ordered lists, so a changed walk order fails as surely as a lost entry. Entities that must
 * be left out are placed beside those that must be found, which makes the exclusions part of what
 * is tested.
 */
#include "engine/blocks/block_space_walks.h"
#include "engine/entities/table_recalculation.h"

#include <memory>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/block_definition.h"
#include "doc/drawing_lookup.h"

namespace quodra::engine {
namespace {

struct Walks : ::testing::Test {
  doc::Drawing d = doc::new_drawing();
  doc::Handle add(const doc::Space& space, doc::EntityKind k) { return *doc::add_entity(d, space, doc::default_common(), std::move(k)); }
  doc::Handle ref(const doc::Space& space, std::string block) { return add(space, doc::Insert{.block = std::move(block)}); }
  // Creates the block on first use and returns the same one afterwards, so repeated calls build up
  // one definition. The map holds definitions as const, and `make_block_unique` gives the writable
  // one.
  doc::BlockDefinition& block(const std::string& name) {
    auto& holder = d.blocks[name];
    if (!holder) holder = std::make_shared<const doc::BlockDefinition>(doc::new_block_definition(name));
    return doc::make_block_unique(holder);
  }
  void nested(const std::string& owner, doc::EntityKind k) {
    // The entity goes straight into the definition and belongs to no space, yet it still takes its
    // handle from the drawing.
    doc::Entity e{*doc::take_handle(d), doc::default_common(), std::move(k)};
    block(owner).entities.upsert(std::move(e));
  }
  // Relies on `new_drawing` supplying at least one layout, as `front()` on an empty list is
  // undefined.
  std::string layout() { return d.layouts.front().name; }
};

TEST_F(Walks, ReferencesByNameFoldOnlyAsciiLetters) {
  const doc::Handle a = ref(doc::Space::model(), "Door");
  const doc::Handle b = ref(doc::Space::model(), "DOOR");
  // A longer name with the same beginning, which a prefix comparison would wrongly list.
  ref(doc::Space::model(), "Door2");
  ref(doc::Space::model(), "\xC3\x84-T\xC3\xBCr");  // Ä-Tür
  add(doc::Space::model(), doc::Line{});
  EXPECT_EQ(block_references_named(d.model, "door"), (std::vector<doc::Handle>{a, b}));
  // "Ä" and "ä" differ in their second UTF-8 byte, 84 against A4, and ASCII folding leaves both
  // bytes alone.
  EXPECT_TRUE(block_references_named(d.model, "\xC3\xA4-t\xC3\xBCr").empty());  // ä-tür

  const doc::Handle c = ref(doc::Space::paper(layout()), "a");
  // Model space holds two references of this block, which the layout walk must not report.
  EXPECT_EQ(insert_handles_in_layouts(d.layouts, "door"), std::vector<doc::Handle>{});
  EXPECT_EQ(insert_handles_in_layouts(d.layouts, "A"), std::vector<doc::Handle>{c});
  EXPECT_EQ(insert_block_names(d), (std::vector<std::string>{"Door", "DOOR", "Door2", "\xC3\x84-T\xC3\xBCr", "a"}));
}

TEST_F(Walks, TablesWithFormulasListedOnce) {
  doc::Table with;
  // The formula sits in the last of four cells, so the search has to go past the cells without
  // one.
  with.cells = {{{}, {}}, {{}, doc::TableCell{.formula = "=A1"}}};
  doc::Table many;
  many.cells = {std::vector<doc::TableCell>(5, doc::TableCell{.formula = ""})};
  const doc::Handle t1 = add(doc::Space::model(), with);
  add(doc::Space::model(), doc::Table{});
  const doc::Handle t2 = add(doc::Space::paper(layout()), many);
  // The same table inside a block definition is absent from the expected list, which covers the
  // spaces alone.
  nested("HOLDER", with);
  EXPECT_EQ(tables_with_formulas(d), (std::vector<doc::Handle>{t1, t2}));
}

TEST_F(Walks, FreshHandlesFollowTheSeedAndStopAtItsTop) {
  doc::EntityStore store;
  for (std::uint64_t h : {5u, 6u, 7u}) store.upsert(doc::Entity{doc::Handle{h}, doc::default_common(), doc::Line{}});
  std::unordered_map<std::uint64_t, std::uint64_t> map;
  d.handle_seed = 300;
  fresh_handle_map_fill(store, d, map);
  EXPECT_EQ(map, (std::unordered_map<std::uint64_t, std::uint64_t>{{5, 300}, {6, 301}, {7, 302}}));
  EXPECT_EQ(d.handle_seed, 303u);
  d.handle_seed = std::numeric_limits<std::uint64_t>::max();
  // The second fill reuses the map, so the entries 300 to 302 are overwritten.
  fresh_handle_map_fill(store, d, map);
  EXPECT_EQ(map.at(7), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(d.handle_seed, std::numeric_limits<std::uint64_t>::max());
  std::unordered_set<std::uint64_t> set;
  store_handles_into_set(store, set);
  EXPECT_EQ(set, (std::unordered_set<std::uint64_t>{5, 6, 7}));
}

TEST_F(Walks, CopiesForANewDrawingAndRenamedReferences) {
  const doc::Handle line = add(doc::Space::model(), doc::Line{{1, 1, 0}, {2, 1, 0}});
  const doc::Handle paper = add(doc::Space::paper(layout()), doc::Line{});
  nested("B", doc::Line{});
  const doc::Handle inside = d.blocks.at("B")->entities.chunks().front()->entities.front()->handle;
  // Five handles give three copies: the unknown one and the one inside a block are skipped, while
  // the repeated line is copied twice.
  const std::vector<doc::Handle> wanted{line, doc::Handle{0x99999}, line, paper, inside};
  const std::vector<doc::Entity> copies = wblock_entity_copies(d, wanted, geom::Affine2::translation(-1, -1));
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[0].handle, line);
  // This is the second copy of the repeated line. Its start goes from x = 1 to 0; a shift applied
  // to the stored entity or to the earlier copy would have given -1.
  EXPECT_EQ(copies[1].kind.get_if<doc::Line>()->a.x, 0.0);
  EXPECT_EQ(copies[2].handle, paper);
  // Without a shift the copies are the objects as they are, to the last bit.
  doc::Arc arc;
  // Values with no exact binary form, on which arithmetic can change the last bit; the comparison
  // below is exact.
  arc.center = {0.1, 0.7, 0};
  arc.radius = 3.3;
  arc.start = 0.3;
  arc.end = 2.9;
  const doc::Handle curved = add(doc::Space::model(), arc);
  const std::vector<doc::Entity> same = wblock_entity_copies(d, std::vector{curved}, geom::Affine2::identity());
  ASSERT_EQ(same.size(), 1u);
  EXPECT_EQ(same[0].kind, doc::EntityKind(arc));

  const std::unordered_map<std::string, std::string> renames{{"DOOR", "Door2"}};
  const doc::Handle door = ref(doc::Space::model(), "door");
  const doc::Entity* e = doc::entity_by_handle(d, door)->get();
  // Three cases follow: a name the map holds, an entity that is no reference, and a reference
  // whose name the map lacks.
  EXPECT_EQ(reference_new_block_name(*e, renames), (std::pair{door, std::string("Door2")}));
  EXPECT_FALSE(reference_new_block_name(*doc::entity_by_handle(d, line)->get(), renames));
  EXPECT_FALSE(reference_new_block_name(*doc::entity_by_handle(d, ref(doc::Space::model(), "WINDOW"))->get(), renames));
}

TEST_F(Walks, BlockMapWalks) {
  // All five get a path, so "base|sub" can drop out of the lists below only through its '|', and
  // "Over" out of the attached list only through its overlay flag.
  for (const char* name : {"Plan1", "7", "Site", "base|sub", "Over"}) block(name).xref_path = "x.dwg";
  block("Over").overlay = true;
  block("Plain");
  block("*U12");
  doc::make_block_unique(d.blocks["*U12"]).anonymous = true;
  // "pl*" ignores case and takes "Plan1"; it would fit "Plain" too, but that block has no path.
  // "#" stands for one digit and takes "7".
  const std::vector<std::string> all{"*"}, some{"pl*", "#"};
  EXPECT_EQ(matching_xref_names(d, all), (std::vector<std::string>{"7", "Over", "Plan1", "Site"}));
  EXPECT_EQ(matching_xref_names(d, some), (std::vector<std::string>{"7", "Plan1"}));
  EXPECT_TRUE(matching_xref_names(d, std::vector<std::string>{}).empty());
  EXPECT_EQ(nested_attached_xref_names(d), (std::vector<std::string>{"7", "Plan1", "Site"}));

  // JSON has no NaN, so this coordinate has to come out as null.
  block("Plain").base_point = {std::nan(""), 0, 0};
  // Parametric parameters alone are no dynamic-block model.
  block("Plain").parameters.push_back(doc::Parameter{});
  const std::vector<nlohmann::json> list = block_list_entries(d);
  // Byte order of the keys gives 7, Over, Plain, Plan1, Site, base|sub, which puts "Plain" at
  // index 2.
  ASSERT_EQ(list.size(), 6u);  // not *U12
  EXPECT_EQ(list[2], nlohmann::json::parse(R"({"name":"Plain","entities":0,"base":[null,0.0],"description":"","dynamic":false})"));

  std::unordered_set<std::string> lower;
  lowercase_block_name_set(d, lower);
  EXPECT_TRUE(lower.contains("plan1") && lower.contains("*u12"));
}

TEST_F(Walks, UsesOfABlockInsideOtherBlocks) {
  nested("Frame", doc::Insert{.block = "DOOR"});
  nested("Frame", doc::Insert{.block = "door"});
  nested("Wall", doc::Insert{.block = "Door"});
  nested("Door", doc::Insert{.block = "Door"});
  // Two references in "Frame" and one in "Wall" make 3; the one "Door" holds of itself is not
  // counted.
  EXPECT_EQ(references_in_other_blocks(d, "Door"), 3u);

  ref(doc::Space::model(), "Knob");
  // A reference in model space is no use by another block.
  EXPECT_FALSE(referenced_by_other_block(d, "Knob"));
  doc::Dimension dim;
  // The blanks and the lower case make the match depend on both trimming and folding.
  dim.overrides = doc::DimOverrides{{"DIMBLK", nlohmann::json(" knob ")}};
  nested("Sheet", dim);
  EXPECT_TRUE(referenced_by_other_block(d, "KNOB")) << "an arrowhead block named by an override";
  ref(doc::Space::model(), "Tag");
  doc::MLeader callout;
  callout.block = doc::Insert{.block = "TAG"};
  // The callout exists but is in no block yet, so the answer turns true only after the next step.
  EXPECT_FALSE(referenced_by_other_block(d, "Tag"));
  nested("Sheet", callout);
  EXPECT_TRUE(referenced_by_other_block(d, "tag")) << "the block content of a multileader";

  std::vector<doc::Layer> layers(3);
  layers[0].linetype = "DASHED";
  layers[1].linetype = "Continuous";
  layers[2].linetype = "dashed";
  EXPECT_EQ(missing_layer_linetypes(layers, {"continuous"}), (std::vector<std::string>{"DASHED", "dashed"}));
}

}  // namespace
}  // namespace quodra::engine
