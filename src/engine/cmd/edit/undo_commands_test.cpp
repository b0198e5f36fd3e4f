// Undo and redo through the session: counts, groups, marks, control, and the UNDO and
// MREDO prompts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/layout.h"
#include "engine/session/operations.h"
#include "engine/sysvars/sysvar_access.h"
#include "engine/undo/undo_steps.h"

namespace quodra::engine {
namespace {

// Checks undo and redo on a real session, through the structured handlers, the stepping functions
// and typed prompt lines. Each test starts with a fresh drawing and builds history by recording
// steps that add one line each. The object count therefore tells how many steps are in effect, and
// the numbered labels tell which ones moved. Some tests set marks or layout state directly to
// reach positions that would take many commands.
struct UndoFixture : ::testing::Test {
  Session s = new_session();
  void SetUp() override { new_drawing_document(s, false); }
  DocumentSlot& doc() { return *s.current_document(); }
  UndoHistory& history() { return doc().undo; }
  // One recorded step that adds a line, labelled "Step n".
  void step() {
    // Taken before the change, because the recorded step must hold the drawing as it was without
    // the new line.
    DrawingPtr before = doc().drawing;
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {1, 1, 0}});
    push_undo_step(doc(), UndoStep{"Step " + std::to_string(++made_), {}, before});
  }
  std::size_t objects() { return doc().drawing->model.count(); }
  HandlerResult call(std::string_view id, const Json& args) { return run_command_handler(s, id, args); }
  std::string last_echo() { return s.history.empty() ? "" : s.history.back(); }
  int made_ = 0;
};

// Odd arguments must still undo exactly one step, and running out of steps must be an answer and
// not an error.
TEST_F(UndoFixture, CountsAndModes) {
  for (int i = 0; i < 4; ++i) step();
  struct Case {
    Json args;
    std::size_t left;  // objects after the call
  };
  // The cases run in order on the same four steps, each taking one away. Zero is raised to 1, -3
  // and 2.5 fall back to 1, and a null mode means count.
  const Case cases[] = {
      {{{"count", 0}}, 3},
      {{{"count", -3}}, 2},
      {{{"count", 2.5}}, 1},
      {{{"mode", nullptr}}, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(call("undo", c.args)) << c.args.dump();
    EXPECT_EQ(objects(), c.left) << c.args.dump();
  }
  auto none = call("u", nullptr);
  EXPECT_EQ((*none)["message"], "Everything has been undone");
  EXPECT_FALSE(none->contains("undone"));
  // 5000 is capped at 1000, still more than the four steps there are, so the loop ends when the
  // list is empty. Redo brings the oldest step back first.
  auto redo = call("redo", {{"count", 5000}});
  EXPECT_EQ((*redo)["redone"], (Json{"Step 1", "Step 2", "Step 3", "Step 4"}));
  EXPECT_EQ(objects(), 4u);
  EXPECT_EQ((*call("redo", Json::object()))["message"], "Nothing to redo");

  auto bad = call("undo", {{"mode", 5}});
  EXPECT_EQ(bad.error().text(), "invalid parameters for `undo`: mode: count, mark, back, begin, end, auto or control");
  EXPECT_EQ((*call("undo", {{"mode", "  MARK "}}))["message"], "Mark set");
  EXPECT_EQ(call("undo", {{"mode", "auto"}}).error().text(),
            "invalid parameters for `undo`: `on` (true/false) is required for mode auto");
}

// One step stays outside the group and three go inside. Undoing with count 1 closes the open group
// and takes all three back, so the objects drop from 4 to 1.
TEST_F(UndoFixture, AGroupUndoesAsOneStep) {
  step();
  EXPECT_EQ((*call("undo", {{"mode", "begin"}}))["message"], "Group begun");
  for (int i = 0; i < 3; ++i) step();
  auto r = call("undo", {{"count", 1}});
  EXPECT_EQ((*r)["undone"], (Json{"Group"}));
  EXPECT_EQ(objects(), 1u);
  // Even a group without steps counts as open, so the second begin reports that it ended one. The
  // end after it closes the new group, and the next finds none.
  call("undo", {{"mode", "begin"}});
  EXPECT_EQ((*call("undo", {{"mode", "begin"}}))["message"], "Group ended; new group begun");
  EXPECT_EQ((*call("undo", {{"mode", "end"}}))["message"], "Group ended");
  EXPECT_EQ((*call("undo", {{"mode", "end"}}))["message"], "No group to end");
}

TEST_F(UndoFixture, TheCurrentLayoutFollowsTheRestoredDrawing) {
  doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
  d.layouts.push_back(doc::new_layout("Plan", 7));
  doc().current_layout = "Plan";
  doc().views.push_back(SpaceView{"Plan", {1, 2}, 3});
  // A step that renamed the layout: undo gives it its old name (found by its tab order)
  // and moves the stored view along; redo brings the new name back.
  DrawingPtr before = doc().drawing;
  // The name is held in three places, the layout list, the current layout and the stored view, so
  // the test changes all three as a rename would.
  doc::drawing_make_mut(doc().drawing).layouts.back().name = "Sheet";
  doc().current_layout = "Sheet";
  doc().views.back().layout = "Sheet";
  push_undo_step(doc(), UndoStep{"Rename", {}, before});
  ASSERT_TRUE(undo_one_step(s));
  EXPECT_EQ(doc().current_layout, "Plan");
  EXPECT_EQ(doc().views.back().layout, "Plan");
  ASSERT_TRUE(redo_one_step(s));
  EXPECT_EQ(doc().current_layout, "Sheet");
  // A step that made the layout: undo leaves no layout to follow, so model space, and
  // no active viewport.
  before = doc().drawing;
  doc::drawing_make_mut(doc().drawing).layouts.push_back(doc::new_layout("Extra", 8));
  doc().current_layout = "Extra";
  doc().active_viewport_handle = doc::Handle{0x2A};
  push_undo_step(doc(), UndoStep{"Layout", {}, before});
  ASSERT_TRUE(undo_one_step(s));
  EXPECT_FALSE(doc().current_layout);
  EXPECT_FALSE(doc().active_viewport_handle);
}

// Marks are written as plain step counts. The calls cover a mark ahead of the position, a mark at
// it, and no mark at all.
TEST_F(UndoFixture, BackToMarks) {
  step();
  step();
  history().marks = {2};
  step();
  step();
  history().marks = {2, 5};  // 5 lies beyond the current position 4
  // Only the mark at 2 is within the four steps, so the variable shows 1 although two are stored.
  EXPECT_EQ(get_system_variable(s, "UNDOMARKS"), Json(1));
  // The mark at 5 is dropped and the one at 2 is the target, so steps 4 and 3 go. Using that mark
  // up leaves none.
  auto r = call("undo", {{"mode", "back"}});
  EXPECT_EQ((*r)["undone"], (Json{"Step 4", "Step 3"}));
  EXPECT_EQ((*r)["marks"], 0);
  EXPECT_EQ(objects(), 2u);
  // The position is already 2, so nothing is undone, but the mark is used up all the same. The
  // next call therefore has no mark and depends on confirm.
  history().marks = {2};
  EXPECT_EQ((*call("undo", {{"mode", "back"}}))["message"], "Back at the mark");
  auto keep = call("undo", {{"mode", "back"}, {"confirm", "no"}});
  EXPECT_EQ((*keep)["message"], "Nothing undone");
  EXPECT_FALSE(keep->contains("undone"));
  call("undo", {{"mode", "back"}, {"confirm", "maybe"}});  // not a flag: confirmed
  EXPECT_EQ(objects(), 0u);
}

TEST_F(UndoFixture, ControlSettings) {
  step();
  step();
  // Leaves one step to undo and one to redo, so the switch to One has a redo entry to drop.
  call("undo", {{"count", 1}});
  auto one = call("undo", {{"mode", "control"}, {"control", "one"}});
  EXPECT_EQ((*one)["undoctl"], 3 + 4 + 16 + 32);
  EXPECT_TRUE(history().redo.empty());
  EXPECT_EQ(history().steps.size(), 1u);
  EXPECT_EQ(call("undo", {{"mode", "mark"}}).error().text(), "UNDO Mark needs UNDO Control All.");
  // No control word means All. Compared with the sum above, only the 3 turns into 1; switching
  // layer off below takes away the 32.
  EXPECT_EQ((*call("undo", {{"mode", "control"}}))["undoctl"], 1 + 4 + 16 + 32);
  auto layer_off = call("undo", {{"mode", "control"}, {"control", "layer"}, {"on", "off"}});
  EXPECT_EQ((*layer_off)["undoctl"], 1 + 4 + 16);
  call("undo", {{"mode", "control"}, {"control", "none"}});
  EXPECT_EQ(call("u", nullptr).error().text(), "Undo is turned off (UNDO Control None); UNDO Control All turns it on.");
  // Redo is not refused while undo is off; it just finds an empty list.
  EXPECT_EQ((*call("redo", nullptr))["message"], "Nothing to redo");
  EXPECT_EQ((*call("mredo", {{"all", true}}))["message"], "Nothing to redo");
}

TEST_F(UndoFixture, MredoAllAndTextYes) {
  for (int i = 0; i < 3; ++i) step();
  call("undo", {{"count", 3}});
  // The text is ignored and, with no count given, one step is redone. The call with true then
  // redoes the two that remain.
  call("mredo", {{"all", "yes"}});  // not the JSON value true: one step
  EXPECT_EQ(objects(), 1u);
  call("mredo", {{"all", true}});
  EXPECT_EQ(objects(), 3u);
  step();
  EXPECT_TRUE(history().redo.empty());  // a new step drops what could be redone
}

TEST_F(UndoFixture, InteractiveUndoAndMredo) {
  for (int i = 0; i < 5; ++i) step();
  // A refused 0 leaves the command running, so the 3 on the next line answers the same question
  // and takes 5 objects down to 2.
  ASSERT_TRUE(submit_typed_line(s, "undo"));
  ASSERT_TRUE(submit_typed_line(s, "0"));
  EXPECT_EQ(last_echo(), "Requires a positive integer.");
  ASSERT_TRUE(submit_typed_line(s, "3"));
  EXPECT_FALSE(s.running);
  EXPECT_EQ(objects(), 2u);
  ASSERT_TRUE(submit_typed_line(s, "undo"));
  ASSERT_TRUE(submit_typed_line(s, "A"));
  EXPECT_NE(prompt_line(s).find("Enter UNDO Auto mode"), std::string::npos);
  // The default shows the present setting, which is on in a new drawing.
  EXPECT_NE(prompt_line(s).find("<ON>"), std::string::npos);
  ASSERT_TRUE(submit_typed_line(s, "off"));
  EXPECT_FALSE(history().auto_group);

  ASSERT_TRUE(submit_typed_line(s, "mredo"));
  ASSERT_TRUE(submit_typed_line(s, "-2"));
  EXPECT_EQ(last_echo(), "Requires a positive integer.");
  // A plus sign is accepted and a minus sign is not. Two redone steps bring the 2 objects to 4.
  ASSERT_TRUE(submit_typed_line(s, "+2"));
  EXPECT_EQ(objects(), 4u);

  // With undo off, the command opens straight at the control question, without the main prompt.
  call("undo", {{"mode", "control"}, {"control", "none"}});
  ASSERT_TRUE(submit_typed_line(s, "undo"));
  EXPECT_NE(prompt_line(s).find("Enter an UNDO control option"), std::string::npos);
}

}  // namespace
}  // namespace quodra::engine
