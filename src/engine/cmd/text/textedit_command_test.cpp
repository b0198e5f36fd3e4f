// TEXTEDIT typed at the command line and through the in-place editor, and the helpers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/text/text_edit_helpers.h"
#include "engine/cmd/text/text_edit_start.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/active_text_editor.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

// Checks TEXTEDIT from the outside: the fixture makes a session with one Text, the tests send it
// typed lines or pending editor text, and then they read the Text back from the drawing. Because
// the fixture keeps a handle and not a pointer, a test can follow the Text through deletion and
// undo. The last test calls the text helpers directly, without a session.
struct TexteditFixture {
  Session s = new_session();
  doc::Handle text;
  TexteditFixture() {
    new_drawing_document(s, false);
    // The text starts at the origin with height 1, which is why the tests pick it at 1,0.5.
    HandlerResult r = run_command_handler(s, "text", {{"at", {0, 0}}, {"text", "old"}, {"height", 1}});
    // The call returns the handle as a hexadecimal string, hence base 16.
    text = doc::Handle{std::stoull(r.value().at("handle").get<std::string>(), nullptr, 16)};
  }
  // Results are dropped, so a refused line does not stop the sequence; tests see a refusal through
  // the drawing or the history.
  void type(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) (void)submit_typed_line(s, line);
  }
  // Looks the entity up anew each time, because an edit may replace it. Gives null once the text
  // is deleted, so assert on it before reading the value.
  const doc::Text* value() const {
    const doc::SharedEntity* e = doc::entity_by_handle(*s.current_document()->drawing, text);
    return e ? (*e)->kind.get_if<doc::Text>() : nullptr;
  }
};

TEST(TexteditCommand, EditsUndoesAndFinishesAsOneStep) {
  TexteditFixture f;
  // Counted after the fixture's own text call, so the difference at the end belongs to the command
  // alone.
  const std::size_t steps = f.s.current_document()->undo.steps.size();
  f.type({"textedit", "1,0.5", "new"});
  ASSERT_TRUE(f.value());
  EXPECT_EQ(f.value()->value, "new");
  // Picks the text and presses Enter, which keeps "new" and stores no undo step. The single "u"
  // that follows therefore takes back the typed edit.
  f.type({"1,0.5", ""});
  EXPECT_EQ(f.value()->value, "new");
  f.type({"u"});
  EXPECT_EQ(f.value()->value, "old");
  // The first "u" finds nothing left to undo and the command goes on. Then "m" and "s" switch to
  // Single mode, so the edit to "last" also ends the command.
  f.type({"u", "m", "s", "1,0.5", "last"});
  EXPECT_EQ(f.value()->value, "last");
  EXPECT_FALSE(f.s.running);
  // Two edits, an undo and a mode change still add just one step to the drawing's history.
  EXPECT_EQ(f.s.current_document()->undo.steps.size(), steps + 1);
}

TEST(TexteditCommand, InPlaceDeleteAndUndo) {
  TexteditFixture f;
  f.type({"textedit", "1,0.5"});
  // A Text holds a single line, so the pair \r\n must become one space, not two.
  set_pending_edited_text(f.s, "two\r\nlines");
  ASSERT_TRUE(commit_edited_text(f.s).value_or(false));
  EXPECT_EQ(f.value()->value, "two lines");
  f.type({"1,0.5"});
  // Committing an empty text deletes the object instead of leaving an empty one.
  set_pending_edited_text(f.s, "");
  ASSERT_TRUE(commit_edited_text(f.s).value_or(false));
  EXPECT_FALSE(f.value());
  f.type({"u"});
  ASSERT_TRUE(f.value());
  EXPECT_EQ(f.value()->value, "two lines");
  // Nothing lies at this point. The refusal is looked for in the history, as type drops the
  // result.
  f.type({"10,10"});
  EXPECT_NE(f.s.history.back().find("*Invalid selection*"), std::string::npos);
}

// A double click edits that one text in place: the editor names it, the edit ends the
// command, and the drawing takes it back in one undo step.
TEST(TexteditCommand, InPlaceEditStartedOnOneText) {
  TexteditFixture f;
  const std::size_t steps = f.s.current_document()->undo.steps.size();
  EXPECT_FALSE(current_text_editor(f.s));
  ASSERT_TRUE(edit_text_object(f.s, f.text, {1, 0.5}));
  const std::optional<TextEditorState> editor = current_text_editor(f.s);
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->target, f.text);
  EXPECT_FALSE(editor->multiline);
  set_pending_edited_text(f.s, "édité");
  // Enter with text pending in the editor must commit that text, not count as the Enter that keeps
  // the old one.
  ASSERT_TRUE(submit_input(f.s, CommandInput::enter()));
  EXPECT_EQ(f.value()->value, "édité");
  EXPECT_FALSE(f.s.running);
  EXPECT_FALSE(current_text_editor(f.s));
  EXPECT_EQ(f.s.current_document()->undo.steps.size(), steps + 1);
  // The command has ended, so this "u" is the drawing's own undo, not the command's Undo option.
  f.type({"u"});
  EXPECT_EQ(f.value()->value, "old");

  doc::Line segment;
  segment.b = {5, 0, 0};
  const auto h = add_entity_to_current_space(f.s, segment);
  ASSERT_TRUE(h);
  const Outcome refused = edit_text_object(f.s, *h, {1, 0});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "The object is not a text or mtext.");
  EXPECT_FALSE(f.s.running);
}

// A busy session declines the start and hands back the prepared edit; editing makes
// room first: pending text in an open editor is committed, a running command cancelled.
TEST(TexteditCommand, InPlaceEditMakesRoomInABusySession) {
  TexteditFixture f;
  HandlerResult second = run_command_handler(f.s, "text", {{"at", {0, 10}}, {"text", "other"}, {"height", 1}});
  const doc::Handle other{std::stoull(second.value().at("handle").get<std::string>(), nullptr, 16)};
  // Leaves LINE waiting for its next point, which makes the session busy.
  f.type({"line", "0,0"});
  ASSERT_TRUE(f.s.running);
  auto declined = start_text_edit_in_place(f.s, f.text, {1, 0.5});
  ASSERT_TRUE(std::holds_alternative<TextEditDeclined>(declined));
  EXPECT_TRUE(std::get<TextEditDeclined>(declined).prepared);
  // Declining must not disturb the running command.
  EXPECT_EQ(f.s.running->name, "line");
  // The object's own refusal comes first, busy or not.
  auto refused = start_text_edit_in_place(f.s, doc::Handle{0xFFFFF}, {1, 0});
  ASSERT_TRUE(std::holds_alternative<Outcome>(refused));
  EXPECT_FALSE(std::get<Outcome>(refused));

  // Unlike the call above, this one cancels LINE and opens the editor.
  ASSERT_TRUE(edit_text_object(f.s, f.text, {1, 0.5}));
  ASSERT_TRUE(current_text_editor(f.s));
  EXPECT_EQ(current_text_editor(f.s)->target, f.text);
  // Double-clicking another text while one is being edited keeps the first edit.
  set_pending_edited_text(f.s, "kept");
  ASSERT_TRUE(edit_text_object(f.s, other, {1, 10.5}));
  EXPECT_EQ(f.value()->value, "kept");
  ASSERT_TRUE(current_text_editor(f.s));
  EXPECT_EQ(current_text_editor(f.s)->target, other);
}

TEST(TextEditHelpers, Cases) {
  EXPECT_EQ(single_line_text("a\r\nb\nc\rd"), "a b c d");
  doc::Text t;
  t.height = 2;
  // A height of 0 is not taken over: the text keeps its height of 2, and the line feed becomes a
  // space.
  const doc::EntityKind edited = set_text_contents(t, "x\ny", 0.0);
  EXPECT_EQ(edited.get_if<doc::Text>()->value, "x y");
  EXPECT_EQ(edited.get_if<doc::Text>()->height, 2);
  // A kind without text comes back unchanged.
  EXPECT_EQ(set_text_contents(doc::Line{}, "x", 3.0), doc::EntityKind(doc::Line{}));

  doc::MText m;
  m.width = 10;
  m.attach = 5;
  // Attachment 5 centres the frame on the insertion point, so width 10 and height 4 give corners
  // at 5 and 2 to either side. Corner 0 is the upper left, corner 2 the lower right.
  const auto corners = mtext_frame_corners(m, 4.0);
  ASSERT_TRUE(corners);
  EXPECT_EQ((*corners)[0], (geom::Vec2{-5, 2}));
  EXPECT_EQ((*corners)[2], (geom::Vec2{5, -2}));
  // Without a height there is no frame to compute.
  EXPECT_FALSE(mtext_frame_corners(m, std::nullopt));

  doc::Entity e;
  e.kind = doc::Insert{};
  // The same entity is tried as two kinds: the scale is stripped from an Insert, while a Line
  // keeps it.
  e.common.anno_scales_mut().push_back({});
  EXPECT_TRUE(strip_annotation_scales(e).common.anno_scales().empty());
  e.kind = doc::Line{};
  EXPECT_FALSE(strip_annotation_scales(e).common.anno_scales().empty());
}

}  // namespace
}  // namespace quodra::engine
