// INSERT and BLOCK typed at the command line.
#include <cmath>
#include <numbers>

#include "doc/header_vars.h"
#include "engine/cmd/block/block_test_support.h"
#include "engine/cmd/block/insert_command.h"

namespace quodra::engine {
namespace {

using doc::Handle;



// Plays INSERT, MINSERT, BLOCK and -BLOCK the way a user would: type, click, enter and input each
// give one answer to the running command, and the test then reads the drawing, the echoed history
// and the undo count. What an answer means depends on the question it meets, so the order of the
// lines matters. The fixture's DOOR carries the attribute TAG, which adds a last question unless
// the reference is exploded or attribute requests are off.
struct TypedBlocks : testing::BlockFixture {
  // Keeps overwriting `found`, so with several references the last one visited wins; null means
  // the model has none. The pointer leads into the drawing, so fetch it after the final input.
  const doc::Insert* last_insert() {
    const doc::Insert* found = nullptr;
    drawing().model.for_each([&](const doc::Entity& e) {
      if (const auto* r = e.kind.get_if<doc::Insert>()) found = r;
    });
    return found;
  }
  bool running() { return s.running.has_value(); }
  // Matches part of a line anywhere in the session's history, so EXPECT_FALSE on it means the text
  // never came up during the test.
  bool echoed(std::string_view line) {
    for (const std::string& h : s.history)
      if (h.find(line) != std::string::npos) return true;
    return false;
  }
};

// From (1,1) the corner (3,4) gives 3-1 = 2 and 4-1 = 3; (3,1) has no height, which would make the
// Y factor 0.
TEST(InsertCorner, FactorsFromTheInsertionPoint) {
  EXPECT_EQ(*corner_scale_factors(geom::Vec2{1, 1}, {3, 4}), (geom::Vec2{2, 3}));
  EXPECT_EQ(corner_scale_factors(geom::Vec2{1, 1}, {3, 1}).error().text(),
            "The corner must not be level with the insertion point.");
}

TEST_F(TypedBlocks, InsertAsksScaleRotationAndAttributes) {
  type("insert");
  type("door");
  click(10, 0);
  type("2");    // X
  enter();      // Y: the X factor
  type("90");   // rotation
  EXPECT_TRUE(echoed("Enter attribute values"));
  input(CommandInput::text("  W-1"));  // taken as typed, blanks included
  const doc::Insert* ref = last_insert();
  ASSERT_TRUE(ref) << last_echo();
  // X was 2, Enter copied it to Y, and Z takes the absolute value of X.
  EXPECT_EQ(ref->scale, (geom::Vec3{2, 2, 2}));
  EXPECT_NEAR(ref->rotation, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(ref->attribs.at(0).text.value, "  W-1");
  // The name was typed as "door"; INSNAME keeps the spelling of the definition.
  EXPECT_EQ(doc::header_text_or(drawing().header, "INSNAME", ""), "DOOR");
  EXPECT_FALSE(running());
  EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(TypedBlocks, InsertVerifiesMarkedAttributes) {
  // DOOR gets a second attribute, marked for verification, and a preset one not asked.
  doc::BlockDefinition& b = doc::make_block_unique(edit().blocks["DOOR"]);
  // CHECK has its own prompt and the verify mode; FIXED is preset, so the command skips it and its
  // value must come from the definition.
  for (const char* tag : {"CHECK", "FIXED"}) {
    doc::AttDef def;
    def.tag = tag;
    def.prompt = std::string(tag) == "CHECK" ? "Checked by" : "";
    def.modes.verify = std::string(tag) == "CHECK";
    def.modes.preset = std::string(tag) == "FIXED";
    def.text.value = "-";
    doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(edit()), doc::default_common(), def});
  }
  type("insert");
  type("DOOR");
  click(0, 0);
  // Three Enters: X factor 1, Y as X, rotation 0.
  enter();
  enter();
  enter();
  // TAG has no prompt text, so the tag itself is the question.
  EXPECT_EQ(s.running->command->prompt(s).text, "TAG");
  input(CommandInput::text("T1"));
  EXPECT_EQ(s.running->command->prompt(s).text, "Checked by");
  input(CommandInput::text("ann"));
  EXPECT_EQ(last_echo(), "Verify attribute values");
  // The second pass offers the answer just given, not the definition's "-".
  EXPECT_EQ(s.running->command->prompt(s).default_keyword, "ann");
  input(CommandInput::text("bob"));
  const doc::Insert* ref = last_insert();
  ASSERT_TRUE(ref);
  ASSERT_EQ(ref->attribs.size(), 3u);
  EXPECT_EQ(ref->attribs[0].text.value, "T1");
  EXPECT_EQ(ref->attribs[1].text.value, "bob");
  EXPECT_EQ(ref->attribs[2].text.value, "-");
}

TEST_F(TypedBlocks, InsertWithoutAttributeRequestsTakesDefaults) {
  // With requests off no attribute is collected, so the third Enter, for the rotation, already
  // completes the insertion.
  s.settings.attreq = false;
  type("insert");
  type("DOOR");
  click(0, 0);
  enter();
  enter();
  enter();
  const doc::Insert* ref = last_insert();
  ASSERT_TRUE(ref) << last_echo();
  EXPECT_EQ(ref->attribs.at(0).text.value, "default");
  EXPECT_FALSE(echoed("Enter attribute values"));
}

TEST_F(TypedBlocks, InsertEchoesTheUnitScale) {
  doc::make_block_unique(edit().blocks["DOOR"]).units = 1;
  // An inch is 25.4 millimeters; the line must appear as soon as the name is accepted, before a
  // point is given.
  set_var("INSUNITS", std::int64_t{4});
  type("insert");
  type("DOOR");
  EXPECT_EQ(last_echo(), "Block units: Inches; drawing units: Millimeters. Unit scale factor 25.4.");
}

TEST_F(TypedBlocks, InsertAxisOptionsSettleTheScale) {
  type("insert");
  type("DOOR");
  type("X");
  type("2");
  type("Y");
  type("3");
  click(0, 0);
  // The scale is settled: the rotation is next; pointing straight down gives 3π/2.
  click(0, -5);
  enter();  // the attribute's default
  const doc::Insert* ref = last_insert();
  ASSERT_TRUE(ref) << last_echo();
  // Z was never given: after the axis options it is 1, not the absolute X factor as after a typed
  // X scale.
  EXPECT_EQ(ref->scale, (geom::Vec3{2, 3, 1}));
  EXPECT_NEAR(ref->rotation, 3 * std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(ref->attribs.at(0).text.value, "default");
}

// A refusal must leave the command at the question it was asking, so that the next answer still
// fits.
TEST_F(TypedBlocks, InsertRefusalsKeepAsking) {
  type("insert");
  type("NONE");
  EXPECT_EQ(last_echo(), "Block \"NONE\" not found.");
  type("?");
  EXPECT_EQ(last_echo(), "Defined blocks: DOOR");
  type("DOOR");
  click(0, 0);
  type("0");
  EXPECT_EQ(last_echo(), "Requires a non-zero number.");
  type("Corner");
  click(5, 0);
  EXPECT_EQ(last_echo(), "The corner must not be level with the insertion point.");
  input(CommandInput::cancel());
  EXPECT_EQ(last_insert(), nullptr);
}

TEST_F(TypedBlocks, PreviewFollowsTheCornerAndRotation) {
  type("insert");
  type("DOOR");
  click(10, 10);
  auto previewed = [&](geom::Vec2 cursor) {
    std::vector<doc::Entity> p = s.running->command->preview_entities(s, cursor);
    EXPECT_EQ(p.size(), 1u);
    return p.empty() ? doc::Insert{} : *p[0].kind.get_if<doc::Insert>();
  };
  EXPECT_EQ(previewed({14, 10}).scale, (geom::Vec3{1, 1, 1}));  // level with the point
  // 8-10 = -2 and 7-10 = -3 mirror the block on both axes; Z stays positive as |-2| = 2.
  EXPECT_EQ(previewed({8, 7}).scale, (geom::Vec3{-2, -3, 2}));
  type("2");
  enter();
  EXPECT_NEAR(previewed({10, 5}).rotation, 3 * std::numbers::pi / 2, 1e-12);
  EXPECT_TRUE(previewed({10, 5}).attribs.empty());
}

TEST_F(TypedBlocks, StarNameExplodesWithoutAskingAttributes) {
  type("insert");
  // The star makes the command ask one factor for all axes and replace the reference with its
  // parts, so the model gains objects but no reference.
  type("*DOOR");
  click(0, 0);
  enter();  // uniform scale 1
  enter();  // rotation 0
  EXPECT_FALSE(running()) << last_echo();
  EXPECT_EQ(last_insert(), nullptr);
  EXPECT_FALSE(echoed("Enter attribute values"));
  EXPECT_GE(model_count(), 1u);
}

TEST_F(TypedBlocks, MinsertPlacesOneArrayedReference) {
  type("minsert");
  type("DOOR");
  click(0, 0);
  enter();
  enter();
  enter();  // rotation 0
  // A refused count must not move on: the 3 that follows still answers the rows.
  type("2.5");
  EXPECT_EQ(last_echo(), "Requires a whole number from 1 to 32767.");
  type("3");  // rows
  type("4");  // columns
  // The cell settles both spacings, so the next answer goes to TAG.
  click(5, 2);  // unit cell: rows 2 apart, columns 5
  type("A");
  const doc::Insert* ref = last_insert();
  ASSERT_TRUE(ref) << last_echo();
  EXPECT_EQ(ref->rows, 3u);
  EXPECT_EQ(ref->cols, 4u);
  EXPECT_EQ(ref->row_spacing, 2);
  EXPECT_EQ(ref->col_spacing, 5);
  EXPECT_EQ(ref->attribs.at(0).text.value, "A");
}

TEST_F(TypedBlocks, MinsertCall) {
  auto r = call("minsert", Json{{"name", "DOOR"}, {"at", {0, 0}}, {"rows", 2}, {"columns", 3}, {"columnSpacing", 4}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::Insert* ref = insert_of(handle_of((*r)["handle"]));
  EXPECT_EQ(ref->rows, 2u);
  EXPECT_EQ(ref->cols, 3u);
  EXPECT_EQ(ref->col_spacing, 4);
  EXPECT_EQ(undo_steps(), 1u);
  expect_refused("minsert", Json{{"name", "DOOR"}, {"at", {0, 0}}, {"rows", 0}, {"columns", 1}},
                 "invalid parameters for `minsert`: `rows` must be a whole number from 1 to 32767");
  expect_refused("minsert", Json{{"name", "DOOR"}, {"at", {0, 0}}, {"rows", 1}, {"columns", 40000}},
                 "invalid parameters for `minsert`: `columns` must be a whole number from 1 to 32767");
  // The blank before the star must not hide the request to explode.
  expect_refused("minsert", Json{{"name", " *DOOR"}, {"at", {0, 0}}, {"rows", 1}, {"columns", 1}},
                 "invalid parameters for `minsert`: an array of references can't be exploded");
  expect_refused("minsert", Json{{"name", "DOOR"}, {"rows", 1}, {"columns", 1}},
                 "invalid parameters for `minsert`: `at` ([x, y]) is required");
}

TEST_F(TypedBlocks, BlockFromPickedObjects) {
  const Handle a = line(0, 0, 1, 0), b = line(0, 1, 1, 1);
  type("block");
  type(" a|b ");
  EXPECT_EQ(last_echo(), "Invalid block name.");
  type(" Panel ");
  click(0, 0);
  input(CommandInput::handles({a, b}));
  enter();
  EXPECT_EQ(last_echo(), "Block \"Panel\" defined with 2 object(s).");
  const doc::SharedBlock block = doc::block_by_name(drawing(), "Panel");
  ASSERT_TRUE(block);
  EXPECT_EQ(block->entities.count(), 2u);
  EXPECT_EQ(model_count(), 1u);  // the reference that replaced them
  EXPECT_EQ(last_insert()->block, "Panel");
  EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(TypedBlocks, DashBlockRedefinesAfterTheQuestion) {
  const Handle a = line(0, 0, 1, 0);
  type("-block");
  type("door");
  EXPECT_EQ(s.running->command->prompt(s).text, "Block \"door\" already exists. Redefine it?");
  enter();  // no: back to the name
  type("door");
  type("yes");
  type("Annotative");
  type("y");
  click(1, 0);
  input(CommandInput::handles({a}));
  enter();
  const doc::SharedBlock block = doc::block_by_name(drawing(), "DOOR");
  // The new definition holds the picked line alone: DOOR's old line and TAG are gone.
  EXPECT_EQ(block->entities.count(), 1u);
  EXPECT_TRUE(block->annotative);
  // Unlike BLOCK above, -BLOCK leaves no reference in place of the picked objects.
  EXPECT_EQ(model_count(), 0u);
}

TEST_F(TypedBlocks, BlockEnterWithNothingSelectedEndsQuietly) {
  type("block");
  type("EMPTY");
  click(0, 0);
  // Counted after the point, so that any echo caused by the last Enter would show.
  const std::size_t lines = s.history.size();
  enter();
  EXPECT_FALSE(running());
  EXPECT_FALSE(doc::block_by_name(drawing(), "EMPTY"));
  EXPECT_EQ(s.history.size(), lines);
}

}  // namespace
}  // namespace quodra::engine
