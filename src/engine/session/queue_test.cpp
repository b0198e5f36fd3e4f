// The pending-input queue and text edited in place.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/active_text_editor.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

std::vector<std::string>* g_log = nullptr;

HandlerResult note_handler(Session&, const Json& args) {
  std::string what = args.value("what", "");
  if (g_log) g_log->push_back(what);
  if (what == "fail") return std::unexpected(CommandError::message("note failed"));
  return Json(nullptr);
}

// Queues two lines while it runs: they must run before what was already waiting.
HandlerResult queue_handler(Session& s, const Json&) {
  queue_pending_input(s, PendingInput::Line{"note {\"what\": \"inner1\"}", true, true});
  queue_pending_input(s, PendingInput::Line{"note {\"what\": \"inner2\"}", true, true});
  return Json(nullptr);
}

std::vector<std::optional<double>>* g_heights = nullptr;
std::optional<doc::Handle> g_editor_target;

// TEXT: offers an in-place editor of a new text (generation 3) and refuses the text "bad";
// it notes the height each text comes with.
class TextCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "TEXT"; }
  Prompt prompt(Session&) override { return new_prompt("Enter text", false, false, true, false, true); }
  StepResult input(Session&, const CommandInput& in) override {
    return std::holds_alternative<CommandInput::Cancel>(in.v) ? Step::Cancel : Step::Continue;
  }
  std::optional<TextEditorState> text_editor(Session&) override {
    doc::Text own;
    own.value = "Old";
    own.height = 2;
    return TextEditorState{.target = g_editor_target, .geometry = own, .generation = 3};
  }
  StepResult text_input(Session& s, std::string_view text, std::optional<double> height) override {
    if (g_heights) g_heights->push_back(height);
    if (text == "bad") return std::unexpected(CommandError::message("Text refused."));
    doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
    doc::Text t;
    t.value = std::string(text);
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), t);
    return Step::Done;
  }
};

const Catalog& queue_catalog() {
  static const Catalog c = make_catalog({
      CommandSpec{.id = "note", .title = "Note", .precondition = require_document, .handler = note_handler},
      CommandSpec{.id = "queue", .title = "Queue", .precondition = require_document, .handler = queue_handler},
      CommandSpec{.id = "text", .title = "Text",
                  .factory = [](Session&) -> std::expected<CommandPtr, CommandError> { return std::make_unique<TextCommand>(); },
                  .precondition = require_document, .edits_drawing = true},
  });
  return c;
}

Session queue_session() {
  Session s = new_session();
  s.catalog = &queue_catalog();
  new_drawing_document(s, false);
  return s;
}

TEST(PendingInput, RunsInOrderAndKeepsTheFirstError) {
  Session s = queue_session();
  std::vector<std::string> log;
  g_log = &log;
  queue_pending_input(s, PendingInput::Line{"note {\"what\": \"a\"}", true, true});
  queue_pending_input(s, PendingInput::Line{"note {\"what\": \"fail\"}", true, true});
  queue_pending_input(s, PendingInput::Line{"note {\"what\": \"c\"}", true, true});
  run_pending_inputs(s);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "fail", "c"}));
  EXPECT_EQ(s.first_error, "note failed");
  EXPECT_TRUE(s.pending_inputs.empty());

  // Work queued while an entry runs goes before what was waiting.
  log.clear();
  queue_pending_input(s, PendingInput::Line{"queue {}", true, true});
  queue_pending_input(s, PendingInput::Line{"note {\"what\": \"after\"}", true, true});
  run_pending_inputs(s);
  EXPECT_EQ(log, (std::vector<std::string>{"inner1", "inner2", "after"}));
  g_log = nullptr;
}

TEST(PendingInput, WorkForAnotherDrawingIsCancelled) {
  Session s = queue_session();
  std::vector<std::string> log;
  g_log = &log;
  queue_pending_input(s, PendingInput::Line{"note {\"what\": \"x\"}", true, true});
  queue_pending_input(s, PendingInput::GroupEnd{});
  new_drawing_document(s, false);  // another drawing becomes current
  s.script_running = true;
  run_pending_inputs(s);
  EXPECT_TRUE(log.empty());
  ASSERT_GE(s.history.size(), 2u);
  EXPECT_EQ(s.history[s.history.size() - 2], "*Cancel*");
  EXPECT_EQ(s.history.back(), "; error: Function cancelled");
  EXPECT_EQ(s.first_error, "Function cancelled");
  EXPECT_FALSE(s.script_running);  // the script's end still ran
  g_log = nullptr;
}

TEST(InPlaceText, CommitHandsTheTextToTheCommand) {
  Session s = queue_session();
  ASSERT_TRUE(start_command(s, "text").has_value());
  // A refused text stays pending and its refusal is returned, not left in the history.
  set_pending_edited_text(s, "bad");
  std::size_t lines = s.history.size();
  auto refused = commit_edited_text(s);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), CommandError::message("Text refused."));
  EXPECT_EQ(s.history.size(), lines);
  EXPECT_EQ(s.pending_edit_text, "bad");
  EXPECT_TRUE(s.running.has_value());

  set_pending_edited_text(s, "Hello");
  ASSERT_TRUE(submit_input(s, CommandInput::enter()).has_value());  // Enter commits
  EXPECT_FALSE(s.running.has_value());
  EXPECT_EQ(s.current_document()->drawing->model.count(), 1u);
  EXPECT_EQ(s.current_document()->undo.steps.size(), 1u);
}

TEST(InPlaceText, AChosenHeightReachesOnlyTheEditorItWasChosenFor) {
  Session s = queue_session();
  std::vector<std::optional<double>> heights;
  g_heights = &heights;
  struct Case {
    const char* what;
    std::int64_t serial_shift;
    std::uint64_t generation;
    std::optional<doc::Handle> target;
    std::optional<double> given;
  };
  for (const Case& c : {Case{"this editor", 0, 3, std::nullopt, 2.5}, Case{"an earlier command", -1, 3, std::nullopt, {}},
                        Case{"other content", 0, 4, std::nullopt, {}}, Case{"an existing text", 0, 3, doc::Handle{0x2A}, {}}}) {
    ASSERT_TRUE(start_command(s, "text").has_value());
    set_pending_edited_text(s, "Hello");
    s.in_place_edit = InPlaceEdit{2.5, s.command_serial + c.serial_shift, c.generation, c.target};
    ASSERT_TRUE(commit_edited_text(s).value_or(false)) << c.what;
    EXPECT_EQ(heights.back(), c.given) << c.what;
    EXPECT_FALSE(s.in_place_edit) << c.what;
  }

  // A refused text keeps its height for the correction; a commit with nothing typed drops it.
  ASSERT_TRUE(start_command(s, "text").has_value());
  const InPlaceEdit chosen{4.0, s.command_serial, 3, std::nullopt};
  set_pending_edited_text(s, "bad");
  s.in_place_edit = chosen;
  ASSERT_FALSE(commit_edited_text(s).has_value());
  EXPECT_EQ(heights.back(), 4.0);
  ASSERT_TRUE(s.in_place_edit);
  EXPECT_EQ(s.in_place_edit->height, 4.0);
  s.pending_edit_text.reset();
  EXPECT_FALSE(commit_edited_text(s).value_or(true));
  EXPECT_FALSE(s.in_place_edit);
  g_heights = nullptr;
}

// The canvas draws the edited text as it will be stored: the typed text on one line, at
// the height chosen for this editor only, in the properties it will have; nothing for
// an empty text or an edited object that is in no space.
TEST(InPlaceText, PreviewShowsTheTextAsItWillBeStored) {
  Session s = queue_session();
  EXPECT_TRUE(text_edit_preview(s).empty());  // no editor
  struct Case {
    const char* what;
    std::optional<std::string> pending;
    std::optional<std::int64_t> height_for_serial_shift;
    std::optional<doc::Handle> target;
    std::optional<std::string> value;  // none: no preview
    double height;
  };
  for (const Case& c : {
           Case{"the editor's own text", std::nullopt, std::nullopt, std::nullopt, "Old", 2},
           Case{"typed lines become one", "A\r\nB\nC", std::nullopt, std::nullopt, "A B C", 2},
           Case{"a height chosen for it", "Hi", 0, std::nullopt, "Hi", 5},
           Case{"a height chosen before", "Hi", -1, std::nullopt, "Hi", 2},
           Case{"an empty text", "", std::nullopt, std::nullopt, std::nullopt, 0},
           Case{"an object in no space", "Hi", std::nullopt, doc::Handle{0xFFFFF}, std::nullopt, 0},
       }) {
    g_editor_target = c.target;
    ASSERT_TRUE(start_command(s, "text").has_value()) << c.what;
    s.pending_edit_text = c.pending;
    if (c.height_for_serial_shift)
      s.in_place_edit = InPlaceEdit{5, s.command_serial + *c.height_for_serial_shift, 3, std::nullopt};
    const std::vector<doc::Entity> shown = text_edit_preview(s);
    if (!c.value) {
      EXPECT_TRUE(shown.empty()) << c.what;
    } else {
      ASSERT_EQ(shown.size(), 1u) << c.what;
      const doc::Text* t = shown[0].kind.get_if<doc::Text>();
      ASSERT_TRUE(t) << c.what;
      EXPECT_EQ(t->value, *c.value) << c.what;
      EXPECT_EQ(t->height, c.height) << c.what;
      EXPECT_EQ(shown[0].common.layer, "0") << c.what;
    }
    cancel_command(s);
    s.pending_edit_text.reset();
    s.in_place_edit.reset();
  }
  g_editor_target.reset();
}

// The edited text shows in the properties of the object it edits, a new one in those a
// new text gets; an object of no space, or no drawing, gives none.
TEST(InPlaceText, TargetPropertiesOfTheEditedText) {
  Session s = new_session();
  TextEditorState fresh;
  fresh.geometry = doc::Text{};
  EXPECT_FALSE(text_editor_target_properties(s, fresh));
  new_drawing_document(s, false);
  doc::Common notes = doc::default_common();
  notes.layer = "Notes";
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  const doc::Handle old = *doc::add_entity(d, doc::Space::model(), notes, doc::Text{});
  ASSERT_TRUE(text_editor_target_properties(s, fresh));
  EXPECT_EQ(text_editor_target_properties(s, fresh)->layer, "0");
  TextEditorState existing = fresh;
  existing.target = old;
  ASSERT_TRUE(text_editor_target_properties(s, existing));
  EXPECT_EQ(text_editor_target_properties(s, existing)->layer, "Notes");
  existing.target = doc::Handle{0xFFFFF};
  EXPECT_FALSE(text_editor_target_properties(s, existing));
}

}  // namespace
}  // namespace quodra::engine
