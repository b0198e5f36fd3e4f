// An associative array read from a file keeps its parameters only while its block still
// shows their items; the block names come back from the item references.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doc/array_params.h"
#include "doc/drawing.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/dxf_writer.h"

namespace quodra::io::array_blocks_read_test {
namespace {

doc::SharedBlock block_of(std::string name, const std::vector<doc::EntityKind>& kinds, std::uint64_t& handle) {
  doc::BlockDefinition def = doc::new_block_definition(name);
  for (const doc::EntityKind& k : kinds) def.entities.upsert(doc::Entity{doc::Handle{handle++}, {}, k});
  return std::make_shared<const doc::BlockDefinition>(std::move(def));
}

// A 3 x 1 array block over the given item entities, read back from a saved file.
std::optional<doc::ArrayParams> array_read_back(const std::vector<doc::EntityKind>& items) {
  doc::Drawing d = doc::new_drawing();
  std::uint64_t handle = 0x200;
  for (const char* name : {"Bolt", "Nut"}) d.blocks[name] = block_of(name, {doc::Line{{0, 0, 0}, {1, 0, 0}}}, handle);
  doc::BlockDefinition def = doc::new_block_definition("*U1");
  for (const doc::EntityKind& k : items) def.entities.upsert(doc::Entity{doc::Handle{handle++}, {}, k});
  doc::ArrayParams p;
  p.source = "Stale";
  p.kind = doc::RectArray{3, 1, 2.0, 1.0};
  p.replaced = {{2, 0, 0, "Gone"}};
  def.array = p;
  d.blocks["*U1"] = std::make_shared<const doc::BlockDefinition>(std::move(def));
  d.model.upsert(doc::Entity{doc::Handle{handle++}, {}, doc::Insert{"*U1"}});
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error());
  auto back = read_dxf_document(bytes.value_or(""));
  EXPECT_TRUE(back) << (back ? "" : back.error().message);
  if (!back) return std::nullopt;
  auto it = back->blocks.find("*U1");
  if (it == back->blocks.end() || !it->second) return std::nullopt;
  return it->second->array;
}

doc::Insert ref(const char* block, double x) { return doc::Insert{block, {x, 0, 0}}; }

TEST(ArrayBlocksRead, ParametersHoldOnlyWhileTheBlockShowsTheirItems) {
  // One reference per item, one block for the unreplaced ones (letter case aside).
  auto kept = array_read_back({ref("Bolt", 0), ref("BOLT", 2), ref("Nut", 4)});
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->source, "Bolt") << "the source is read from the first item";
  ASSERT_EQ(kept->replaced.size(), 1u);
  EXPECT_EQ(kept->replaced[0].block, "Nut") << "a replaced item takes its reference's block";

  struct Case {
    const char* what;
    std::vector<doc::EntityKind> items;
  };
  const std::vector<Case> edited = {
      {"an item more", {ref("Bolt", 0), ref("Bolt", 2), ref("Nut", 4), ref("Bolt", 6)}},
      {"an item less", {ref("Bolt", 0), ref("Bolt", 2)}},
      {"a line among the items", {ref("Bolt", 0), doc::Line{{0, 0, 0}, {1, 1, 0}}, ref("Nut", 4)}},
      {"two blocks for unreplaced items", {ref("Bolt", 0), ref("Nut", 2), ref("Nut", 4)}},
  };
  for (const Case& c : edited) EXPECT_FALSE(array_read_back(c.items)) << c.what;
}

}  // namespace
}  // namespace quodra::io::array_blocks_read_test
