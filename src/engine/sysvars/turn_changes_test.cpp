// The change summary of an assistant turn: objects matched by handle across spaces and
// draw order, the collections that differ, the cut lists and the summary read back.
#include "engine/sysvars/turn_changes.h"

#include <gtest/gtest.h>

#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

// SetUp draws one line before it keeps the drawing, so that line belongs to the earlier state.
// Tests that need more objects to start with assign before again.
struct TurnChangesOf : testing::SessionFixture {
  DrawingPtr before;
  void SetUp() override {
    SessionFixture::SetUp();
    line(0, 0, 10, 0);
    before = doc().drawing;
  }
  TurnChanges changes() { return assistant_turn_changes(before, doc().drawing); }
};

// The exact match on tables also demands that no other collection, the header included, differs
// after drawing the line.
TEST_F(TurnChangesOf, ALayerAndALineOnIt) {
  const doc::Handle l = line(0, 5, 10, 5, "Walls");
  TurnChanges c = changes();
  EXPECT_EQ(c.added, std::vector<std::uint64_t>{l.value});
  EXPECT_TRUE(c.modified.empty());
  EXPECT_TRUE(c.erased.empty());
  EXPECT_EQ(c.tables, std::vector<std::string>{"layers"});
}

// For stores holding [first, second] and [second, first], both handles pass through the waiting
// maps and are matched there, so neither list gets an entry.
TEST_F(TurnChangesOf, AMovedObjectIsModifiedAndAReorderIsNothing) {
  const doc::Handle first = before->model.chunks().front()->entities.front()->handle;
  const doc::Handle second = line(0, 5, 10, 5);
  before = doc().drawing;
  ASSERT_TRUE(call("draworder", {{"handles", {hex(second)}}, {"order", "back"}}));
  EXPECT_TRUE(changes().modified.empty());
  EXPECT_TRUE(changes().added.empty());
  // before is not taken again after the reorder, so this comparison covers the reorder and the
  // move together; only the moved line may show.
  ASSERT_TRUE(call("move", {{"handles", {hex(first)}}, {"delta", {3, 4}}}));
  TurnChanges c = changes();
  EXPECT_EQ(c.modified, std::vector<std::uint64_t>{first.value});
  EXPECT_TRUE(c.added.empty());
  EXPECT_TRUE(c.erased.empty());
}

// The model pass leaves the handle waiting and the layout pass claims it. The same shared entity
// is put back, so the pointer test finds it unmodified.
TEST_F(TurnChangesOf, AnObjectMovedToAnotherSpaceIsMatchedByHandle) {
  doc::Drawing& d = edit();
  const doc::Handle h = d.model.chunks().front()->entities.front()->handle;
  doc::SharedEntity e = doc::store_remove_entity(d.model, h);
  ASSERT_FALSE(d.layouts.empty());
  doc::store_upsert_entity(d.layouts.front().entities, e);
  TurnChanges c = changes();
  EXPECT_TRUE(c.added.empty());
  EXPECT_TRUE(c.erased.empty());
  EXPECT_TRUE(c.modified.empty());
}

TEST_F(TurnChangesOf, AnErasedReferenceKeepsItsKindAndLayer) {
  doc::Insert ref;
  ref.block = "DOOR";
  const doc::Handle r = add(ref, "Doors");
  // Taken again after the reference is added; otherwise the reference would be in neither state
  // and the erased list would stay empty.
  before = doc().drawing;
  ASSERT_TRUE(call("erase", {{"handles", {hex(r)}}}));
  const Json j = assistant_changes_json(changes());
  ASSERT_EQ(j["erased"].size(), 1u);
  EXPECT_EQ(j["erased"][0], (Json{{"handle", hex(r)}, {"layer", "Doors"}, {"type", "Block Reference"}}));
  EXPECT_EQ(j["counts"]["erased"], 1);
}

TEST_F(TurnChangesOf, AnEditedBlockShowsInTablesOnly) {
  doc::BlockDefinition b;
  b.name = "DOOR";
  b.entities = doc::new_entity_store();
  edit().blocks["DOOR"] = std::make_shared<const doc::BlockDefinition>(b);
  before = doc().drawing;
  EXPECT_TRUE(changes().tables.empty());  // the very same drawing: nothing at all
  // The edit needs a definition of its own: while both drawings hold the same pointer,
  // blocks_equal takes the block as unchanged.
  doc::BlockDefinition& edited = doc::make_block_unique(edit().blocks["DOOR"]);
  edited.description = "a door";
  TurnChanges c = changes();
  EXPECT_EQ(c.tables, std::vector<std::string>{"blocks"});
  EXPECT_TRUE(c.modified.empty());
}

TEST(TurnChangesJson, ListsAreCutAndCountsAreNot) {
  TurnChanges c;
  for (std::uint64_t h = 1; h <= 150000; ++h) c.added.push_back(h);
  c.modified = {0x1A3F};
  const Json j = assistant_changes_json(c);
  EXPECT_EQ(j["added"].size(), 100000u);
  // Index 9 holds handle 10, which shows that handles are written in hexadecimal.
  EXPECT_EQ(j["added"][9], "A");
  EXPECT_EQ(j["counts"]["added"], 150000);
  EXPECT_EQ(j["modified"], Json::array({"1A3F"}));
}

// The input has an unknown table name and an empty "counts", and both must be tolerated: the name
// is dropped and the counts are ignored.
TEST(TurnChangesJson, ReadBack) {
  auto c = assistant_changes_from_json(Json::parse(
      R"({"added":["1A3F"],"modified":[],"erased":[{"handle":"FF","type":"Circle","layer":"Doors"}],"tables":["foo","layers"],"counts":{}})"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->added, std::vector<std::uint64_t>{0x1A3F});
  EXPECT_EQ(c->erased[0].handle, 255u);
  EXPECT_EQ(c->tables, std::vector<std::string>{"layers"});
  EXPECT_EQ(assistant_changes_json(*c)["erased"][0]["handle"], "FF");
  // Each text breaks one rule: "modified" is missing, a handle is a number, a table name is a
  // number, a handle has non-hexadecimal letters, the top level is not an object.
  const char* malformed[] = {
      R"({"added":[],"erased":[],"tables":[]})",
      R"({"added":[],"modified":[],"erased":[{"handle":255,"type":"x","layer":"0"}],"tables":[]})",
      R"({"added":[],"modified":[],"erased":[],"tables":[7]})",
      R"({"added":["xyz"],"modified":[],"erased":[],"tables":[]})",
      R"([])",
  };
  for (const char* text : malformed) EXPECT_FALSE(assistant_changes_from_json(Json::parse(text))) << text;
}

}  // namespace
}  // namespace quodra::engine
