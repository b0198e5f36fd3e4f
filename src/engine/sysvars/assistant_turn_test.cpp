// The assistant turn bracket: one labelled undo step per turn with its change summary,
// the refusals, what the turn puts back when it closes, and taking the turn back.
#include "engine/sysvars/assistant_turn.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

TEST(AssistantTurn, VariablesATurnMaySet) {
  // Lower case and surrounding spaces must not matter, as the name is normalized before the
  // lookup.
  EXPECT_TRUE(variable_open_to_assistant("clayer"));
  EXPECT_TRUE(variable_open_to_assistant(" DIMSCALE "));
  EXPECT_FALSE(variable_open_to_assistant("OSMODE"));
  EXPECT_FALSE(variable_open_to_assistant("pickbox"));
  // A name found in no table is refused, not let through.
  EXPECT_FALSE(variable_open_to_assistant("NOSUCHVAR"));
  for (const char* setting : {"ATTREQ", "auditctl", "TRANSPARENCYDISPLAY"})
    EXPECT_FALSE(variable_open_to_assistant(setting)) << setting;
}

// Has to match the text in assistant_undo byte for byte.
constexpr const char* kChanged = "Use Edit \xE2\x96\xB8 Undo: the drawing changed after Scrivel finished.";

struct AssistantTurns : testing::SessionFixture {
  // Success comes back as "accepted", so a test can compare one string whichever way the call
  // goes.
  std::string refusal(std::string_view id, const Json& args = Json::object()) {
    auto r = call(id, args);
    return r ? "accepted" : r.error().text();
  }
  // A failed ASSERT leaves just this helper, and the calling test goes on.
  void circle(double x) { ASSERT_TRUE(call("circle", {{"center", {x, 0}}, {"radius", 1}})); }
  // An error comes back as its text, so it shows up as a mismatch in the caller's comparison.
  Json lisp(const std::string& code) {
    auto r = call("lisp", {{"code", code}});
    return r ? (*r)["value"] : Json(r.error().text());
  }
};

TEST_F(AssistantTurns, AnUntouchedTurnLeavesNoStepAndNothingToUndo) {
  ASSERT_EQ(call("assistant.begin", Json::object()).value(), Json::object());
  EXPECT_EQ(call("assistant.end", Json::object()).value(),
            Json::parse(R"({"added":[],"counts":{"added":0,"erased":0,"modified":0},"erased":[],"modified":[],"tables":[]})"));
  // The group opened at 0 and the list is still empty at the end, so 0 > 0 fails and no turn is
  // remembered.
  EXPECT_EQ(undo_steps(), 0u);
  EXPECT_FALSE(doc().undo.open_group);
  EXPECT_EQ(refusal("assistant.undo"), "Scrivel has nothing to undo.");
}

TEST_F(AssistantTurns, ThreeCommandsBecomeOneLabelledStepThatUndoesWhole) {
  circle(0);
  ASSERT_EQ(undo_steps(), 1u);
  ASSERT_TRUE(call("assistant.begin", Json::object()));
  circle(10);
  circle(20);
  ASSERT_TRUE(call("line", {{"points", {{0, 5}, {10, 5}}}}));
  auto summary = call("assistant.end", {{"label", "  Move \t the   doors  "}});
  ASSERT_TRUE(summary) << summary.error().text();
  EXPECT_EQ((*summary)["counts"]["added"], 3);
  // The group began at 1 and three commands made 4 steps; closing keeps step 1, whose snapshot
  // predates the turn, and drops the two after it.
  ASSERT_EQ(undo_steps(), 2u);
  EXPECT_EQ(doc().undo.steps[1].label, "Move the doors");
  EXPECT_FALSE(doc().undo.open_group);

  EXPECT_EQ(call("assistant.undo", Json::object()).value(), Json::object());
  // The circle drawn before the turn is what remains.
  EXPECT_EQ(model_count(), 1u);
  EXPECT_EQ(undo_steps(), 1u);
  // The first undo cleared the remembered turn, so the refusal is this one and not the one about a
  // changed drawing.
  EXPECT_EQ(refusal("assistant.undo"), "Scrivel has nothing to undo.");
}

TEST_F(AssistantTurns, UndoIsRefusedOnceTheDrawingChangedAfterTheTurn) {
  ASSERT_TRUE(call("assistant.begin", Json::object()));
  circle(0);
  ASSERT_TRUE(call("assistant.end", Json::object()));
  EXPECT_EQ(doc().undo.steps.back().label, "Scrivel");
  // The turn ended with 1 step; this makes 2, so the remembered position no longer fits.
  circle(5);  // the user draws after the turn
  EXPECT_EQ(refusal("assistant.undo"), kChanged);
  EXPECT_EQ(model_count(), 2u);
  // A new turn forgets the last one, even when it changes nothing.
  ASSERT_TRUE(call("undo", Json::object()));
  // The plain undo brought the count back to 1, where the first turn had ended. Begin must forget
  // that turn, or the empty one after it would leave it open to assistant.undo.
  ASSERT_TRUE(call("assistant.begin", Json::object()));
  ASSERT_TRUE(call("assistant.end", Json::object()));
  EXPECT_EQ(refusal("assistant.undo"), "Scrivel has nothing to undo.");
}

TEST_F(AssistantTurns, Labels) {
  // The last case mixes plain spaces with a multi-byte Unicode space, which must fold into one
  // space while the accented letters stay whole.
  const std::pair<std::string, std::string> cases[] = {
      {std::string(80, 'x'), std::string(60, 'x')},
      {std::string(59, 'x') + " y", std::string(59, 'x')},  // a cut ending in white space loses it
      {"   \t ", "Scrivel"},
      {"", "Scrivel"},
      {"\xC3\xA9t\xC3\xA9  \xE2\x80\x83 plan", "\xC3\xA9t\xC3\xA9 plan"},
  };
  for (const auto& [given, label] : cases) EXPECT_EQ(assistant_turn_label(given), label) << given;

  ASSERT_TRUE(call("assistant.begin", Json::object()));
  circle(0);
  // A number is ignored, not refused, and the default label applies.
  ASSERT_TRUE(call("assistant.end", {{"label", 42}}));  // not a text
  EXPECT_EQ(doc().undo.steps.back().label, "Scrivel");
}

TEST_F(AssistantTurns, BeginClosesAGroupLeftOpenFirst) {
  // Both circles fall in this group, which starts at 0. Begin folds them into step 0 and opens its
  // own group at 1, so the third circle becomes step 1 and stays apart from them.
  doc().undo.open_group = doc().undo.steps.size();  // as UNDO Begin leaves it
  circle(0);
  circle(5);
  ASSERT_TRUE(call("assistant.begin", Json::object()));
  ASSERT_EQ(undo_steps(), 1u);
  EXPECT_EQ(doc().undo.steps[0].label, "Group");
  EXPECT_EQ(doc().undo.open_group, 1u);
  circle(10);
  ASSERT_TRUE(call("assistant.end", {{"label", "third"}}));
  ASSERT_EQ(undo_steps(), 2u);
  EXPECT_EQ(doc().undo.steps[1].label, "third");
}

TEST_F(AssistantTurns, RefusalsLeaveEverythingAsItWas) {
  EXPECT_EQ(refusal("assistant.end"), "No Scrivel turn is open.");

  // Writing the field directly leaves the steps, marks and group alone, which set_undo_control
  // would not.
  doc().undo.control = UndoControl::None;
  EXPECT_EQ(refusal("assistant.begin"), "Scrivel needs full undo (UNDO Control All).");
  doc().undo.control = UndoControl::All;

  doc().block_editor_open = true;
  EXPECT_EQ(refusal("assistant.begin"), "Close the Block Editor first.");
  doc().block_editor_open = false;

  edit().reference_edit = doc::ReferenceEdit{};
  EXPECT_EQ(refusal("assistant.begin"), "Close the reference edit first (REFCLOSE).");
  edit().reference_edit.reset();

  type("line");
  ASSERT_TRUE(s.running);
  EXPECT_EQ(refusal("assistant.begin"), "Finish or cancel the current command first.");
  cancel_command(s);
  // Begin sets the turn and the group after its last check, so a refusal leaves neither behind.
  EXPECT_FALSE(doc().assistant_turn);
  EXPECT_FALSE(doc().undo.open_group);

  ASSERT_TRUE(call("assistant.begin", Json::object()));
  EXPECT_EQ(refusal("assistant.begin"), "Scrivel is already working on this drawing.");
  // The new document becomes the current one while the first still holds the turn, which brings up
  // the other wording of the refusal.
  new_drawing_document(s, false);
  EXPECT_EQ(refusal("assistant.begin"), "Scrivel is already working on another drawing.");
  EXPECT_FALSE(doc().assistant_turn);
  EXPECT_FALSE(doc().undo.open_group);

  // The turn's drawing closes: there is no turn left to end.
  s.documents.erase(s.documents.begin());
  // After the erase the remaining drawing is at index 0, so the current index has to follow.
  s.current = 0;
  EXPECT_EQ(refusal("assistant.end"), "No Scrivel turn is open.");
  // The turn lived in the erased slot, so nothing is left to block a new one.
  EXPECT_EQ(refusal("assistant.begin"), "accepted");
}

TEST_F(AssistantTurns, EndCancelsTheCommandTheTurnLeftWaiting) {
  ASSERT_TRUE(call("assistant.begin", Json::object()));
  circle(0);
  type("line");
  // One point is given and the command waits for the next, so the line is unfinished when the turn
  // ends.
  click(0, 0);
  ASSERT_TRUE(s.running);
  auto summary = call("assistant.end", {{"label", "lines"}});
  ASSERT_TRUE(summary) << summary.error().text();
  EXPECT_FALSE(s.running);
  EXPECT_FALSE(doc().assistant_turn);
  // The cancel comes before the comparison, and just the circle is counted.
  EXPECT_EQ((*summary)["counts"]["added"], 1);
  EXPECT_EQ(doc().undo.steps.back().label, "lines");
}

TEST_F(AssistantTurns, SettingsAndLispGlobalsComeBackAtTheEnd) {
  ASSERT_EQ(lisp("(setq kept 1)"), "1");
  const Settings before = s.settings;
  ASSERT_TRUE(call("assistant.begin", Json::object()));
  s.settings.offseterase = !before.offseterase;
  s.settings.edgemode = !before.edgemode;
  s.settings.trimextendmode = !before.trimextendmode;
  s.settings.viewLayerSnapshot = !before.viewLayerSnapshot;
  // Both values differ from the defaults, which are 1 for projmode and 130 for selectsimilarmode,
  // so a missing restore would show.
  s.settings.projmode = 2;
  s.settings.selectsimilarmode = 1;
  // One new global and one overwritten: the first must be unbound again after the turn, the second
  // must get its old value back.
  ASSERT_EQ(lisp("(setq made 5 kept 2)"), "2");
  ASSERT_TRUE(call("assistant.end", Json::object()));
  EXPECT_EQ(s.settings.offseterase, before.offseterase);
  EXPECT_EQ(s.settings.edgemode, before.edgemode);
  EXPECT_EQ(s.settings.trimextendmode, before.trimextendmode);
  EXPECT_EQ(s.settings.viewLayerSnapshot, before.viewLayerSnapshot);
  EXPECT_EQ(s.settings.projmode, before.projmode);
  EXPECT_EQ(s.settings.selectsimilarmode, before.selectsimilarmode);
  EXPECT_EQ(lisp("made"), "nil");
  EXPECT_EQ(lisp("kept"), "1");
}

TEST_F(AssistantTurns, ATurnThatOpenedTheBlockEditorClosesInTheDrawingsOwnHistory) {
  doc::BlockDefinition door;
  door.name = "DOOR";
  door.entities = doc::new_entity_store();
  edit().blocks["DOOR"] = std::make_shared<const doc::BlockDefinition>(door);
  // Counted after the block was put in directly, so the check at the end measures the turn alone.
  const std::size_t steps = undo_steps();
  ASSERT_TRUE(call("assistant.begin", Json::object()));
  ASSERT_TRUE(call("bedit", {{"name", "DOOR"}}));
  line(0, 0, 0, 8);
  ASSERT_TRUE(call("bsave", Json::object()));
  auto summary = call("assistant.end", {{"label", "door edit"}});
  ASSERT_TRUE(summary) << summary.error().text();
  // The comparison uses the drawing kept outside the editor, where bsave changed the block table.
  EXPECT_EQ((*summary)["tables"], Json::array({"blocks"}));
  ASSERT_TRUE(doc().block_editor_open);
  // The block was already saved by bsave, so closing without saving does not lose the line.
  ASSERT_TRUE(call("bclose", {{"save", false}}));
  // Closing the editor brings back the outer history, where the turn must stand as one labelled
  // step with its group closed.
  ASSERT_EQ(undo_steps(), steps + 1);
  EXPECT_EQ(doc().undo.steps.back().label, "door edit");
  EXPECT_FALSE(doc().undo.open_group);
  EXPECT_EQ(call("assistant.undo", Json::object()).value(), Json::object());
  // Taking the turn back returns the block to its empty definition.
  EXPECT_EQ(doc::block_by_name(drawing(), "DOOR")->entities.count(), 0u);
}

TEST_F(AssistantTurns, TheAssistantMayNotCallTheBracket) {
  ASSERT_TRUE(call("assistant.begin", Json::object()));
  // Begin was called before this scope, as the user's side would. While the scope lasts, the three
  // ids are refused by their command class, with a text that none of the handlers returns.
  AssistantScope scope(true);
  for (const char* id : {"assistant.begin", "assistant.end", "assistant.undo"}) {
    EXPECT_EQ(command_class(id), CommandClass::SessionControl);
    EXPECT_EQ(refusal(id), fmt::format("command `{}` is not available right now: Scrivel can't do that; ask the user.", id));
  }
  // The refused assistant.end must not have closed the turn.
  EXPECT_TRUE(doc().assistant_turn);
}

}  // namespace
}  // namespace quodra::engine
