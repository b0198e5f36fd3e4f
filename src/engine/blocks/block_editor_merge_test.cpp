#include "engine/blocks/block_editor_merge.h"

#include <memory>

#include <gtest/gtest.h>

#include "doc/block_definition.h"
#include "doc/drawing_objects.h"
#include "doc/dynamic/dynamic_kept.h"

namespace quodra::engine {
namespace {

doc::Entity line_with_xdata(std::uint64_t h, std::vector<doc::RawTag> xdata = {}) {
  doc::Entity e{doc::Handle{h}, {}, doc::Line{{0, 0, 0}, {1, 0, 0}}};
  for (doc::RawTag& t : xdata) e.common.xdata_mut().push_back(std::move(t));
  return e;
}

doc::BlockDefinition block_of(std::string name, std::vector<doc::Entity> entities) {
  doc::BlockDefinition b = doc::new_block_definition(std::move(name));
  for (doc::Entity& e : entities) doc::store_upsert_entity(b.entities, std::move(e));
  return b;
}

std::vector<std::uint64_t> handles_of(const doc::BlockDefinition& b) {
  std::vector<std::uint64_t> out;
  b.entities.for_each([&](const doc::Entity& e) { out.push_back(e.handle.value); });
  return out;
}

// One set of used handles serves a whole rebuild: it counts the kept objects too, and
// grows with every block copied, so a handle is never given twice. A renumbered block
// takes fresh handles in draw order, its extended data naming an entity itself follows
// it, and a copied block brings its record's kept data along, under any name.
TEST(CopyBlockDefinition, OneHandleSetAcrossTheRebuildAndKeptRecordsFollow) {
  doc::Drawing dest = doc::new_drawing();
  dest.model.upsert(line_with_xdata(0x100));
  dest.handle_seed = 0x1000;
  doc::DrawingObjects& kept = doc::drawing_objects_make_mut(dest.objects);
  kept.dictionaries.push_back(doc::StoredObject{"DICTIONARY", doc::Handle{0x300}, doc::Handle{0}, {}});

  doc::DrawingObjects source;
  doc::set_block_record_xdata(source, "*U3", {{1001, "AcDbBlockRepBTag"}, {1005, "2A"}});
  source.block_xdictionaries["*U3"] = doc::Handle{0x2B};

  UsedHandleSet used;
  const doc::BlockDefinition a = block_of(
      "*U3", {line_with_xdata(0x300, {{1001, "APP"}, {1005, "300"}, {1005, "400"}}), line_with_xdata(0x400)});
  copy_block_definition(dest, &source, a, "*U8", used);
  const doc::BlockDefinition& got = *dest.blocks.at("*U8");
  EXPECT_EQ(handles_of(got), (std::vector<std::uint64_t>{0x1000, 0x1001})) << "0x300 is a kept object's";
  EXPECT_EQ(dest.handle_seed, 0x1002u);
  const doc::SharedEntity* first = doc::store_entity_by_handle(got.entities, doc::Handle{0x1000});
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)->common.xdata()[1].value, "1000");
  EXPECT_EQ((*first)->common.xdata()[2].value, "400");
  ASSERT_NE(doc::block_record_xdata(dest, "*U8"), nullptr);
  EXPECT_EQ(*doc::block_record_xdata(dest, "*U8"), (std::vector<doc::RawTag>{{1001, "AcDbBlockRepBTag"}, {1005, "2A"}}));
  EXPECT_EQ(dest.objects->block_xdictionaries.at("*U8"), doc::Handle{0x2B});

  // Free handles stay; a later block of the same rebuild that holds one is renumbered.
  const doc::BlockDefinition b = block_of("B", {line_with_xdata(0x500)});
  doc::set_block_record_xdata(source, "B", {{1001, "APP"}});
  copy_block_definition(dest, &source, b, "B", used);
  ASSERT_NE(doc::block_record_xdata(dest, "B"), nullptr) << "a same-name copy brings its record too";
  EXPECT_EQ(handles_of(*dest.blocks.at("B")), std::vector<std::uint64_t>{0x500});
  EXPECT_EQ(dest.blocks.at("B")->entities.chunks(), b.entities.chunks()) << "shared, not copied";
  const doc::BlockDefinition c = block_of("C", {line_with_xdata(0x500)});
  copy_block_definition(dest, &source, c, "C", used);
  EXPECT_EQ(handles_of(*dest.blocks.at("C")), std::vector<std::uint64_t>{0x1002});
  for (std::uint64_t h : {0x100, 0x300, 0x1000, 0x1001, 0x500, 0x1002}) EXPECT_TRUE(used.handles.contains(h)) << h;
}

}  // namespace
}  // namespace quodra::engine
