/*
 * Checks the command table and the questions asked about ids, then how commands run from the
 * interface and from the command line. Each test that needs an app builds its own from a new
 * engine session, and opens a drawing where an engine command needs one. State is then changed
 * directly on the app, such as its flags, the assistant turn or the service hook, and the effect
 * is read back through the public functions.
 */
#include "ui/shell/ui_commands.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {
namespace {

// A repeated id fails at its own insertion and is named in the message. Checking the last entry
// also guards the array's fixed size: with fewer rows than 70, the tail would be entries with
// empty ids.
TEST(UiCommands, TableIdsAreUniqueAndKeepTheirEntries) {
  std::set<std::string_view> ids;
  for (const UiCommand& c : UI_COMMANDS) EXPECT_TRUE(ids.insert(c.id).second) << c.id;
  EXPECT_EQ(UI_COMMANDS.front().id, "ui.spacemouse");
  EXPECT_EQ(UI_COMMANDS.back().id, "menubar");
  EXPECT_EQ(find_ui_command("ui.open")->shortcut, "Cmd+O");
  // The menu label may differ from the title, which is "Command Reference" for this entry.
  EXPECT_EQ(find_ui_command("ui.dialog.commands")->menu_path[1], "Quodra Help");
  EXPECT_FALSE(find_ui_command("UI.OPEN"));  // exact ids
}

TEST(UiCommands, Classes) {
  for (std::string_view id : {"ui.panel.layers", "ui.window.close", "ui.toggle.cmdline", "ui.workspace.ribbon",
                              "ui.workspace", "ui.dock", "menubar", "scrivel"})
    EXPECT_TRUE(is_ui_command_id(id)) << id;
  // The first two are in the table but outside the class, and "Menubar" shows that case counts.
  for (std::string_view id : {"ui.theme.dark", "ui.open", "line", "Menubar"}) EXPECT_FALSE(is_ui_command_id(id)) << id;
  for (std::string_view id : {"pan", "zoom", "zoom.extents", "pan.realtime", "ui.spacemouse.navigate"})
    EXPECT_TRUE(is_view_navigation_id(id)) << id;
  EXPECT_FALSE(is_view_navigation_id("zoomx"));
}

TEST(UiCommands, EnabledWhileTheAssistantWorks) {
  auto app = new_app_state(engine::new_session());
  EXPECT_TRUE(ui_command_enabled(*app, ""));
  EXPECT_FALSE(ui_command_enabled(*app, "line"));  // no drawing open
  engine::new_drawing_document(app->session, true);
  EXPECT_TRUE(ui_command_enabled(*app, "line"));
  EXPECT_TRUE(ui_command_enabled(*app, "ui.noop"));
  EXPECT_TRUE(ui_command_enabled(*app, "ui.recent.0"));
  EXPECT_FALSE(ui_command_enabled(*app, "nosuchcommand"));

  // From here a turn is running, so "line", enabled just above, is refused although the drawing is
  // still open.
  app->assistant_turn = AssistantTurn{app->session.documents.front().id, false};
  EXPECT_FALSE(ui_command_enabled(*app, ""));
  EXPECT_FALSE(ui_command_enabled(*app, "line"));
  EXPECT_TRUE(ui_command_enabled(*app, "ui.panel.layers"));
  {
    // The scope lifts the gate for this block alone. It has ended before the two calls below,
    // which must therefore be refused by both routes.
    const engine::AssistantScope on_its_behalf(true);
    EXPECT_TRUE(ui_command_enabled(*app, "line"));
  }

  EXPECT_EQ(run_command_from_ui(*app, "line", nlohmann::json::object()).error(), kAssistantWorking);
  EXPECT_EQ(submit_command_line(*app, "line").error(), kAssistantWorking);
}

TEST(UiCommands, CheckMarks) {
  auto app = new_app_state(engine::new_session());
  EXPECT_EQ(ui_command_checked_state(*app, "menubar"), true);
  app->flags.in_window_menu = false;
  EXPECT_EQ(ui_command_checked_state(*app, "menubar"), false);
  // On an optional this tests for the absence of a value, not for a stored false; that is why the
  // checks above compare with true and false instead.
  EXPECT_FALSE(ui_command_checked_state(*app, "ui.toggle.menubar"));
  EXPECT_FALSE(ui_command_checked_state(*app, "ui.theme.dark"));
}

TEST(RunCommands, OutcomesReachTheHistory) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  auto r = run_command_from_ui(*app, "nosuchcommand", nlohmann::json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(app->session.history.back(), r.error());
  // A failed save keeps its message, except the refusal of a second save.
  remember_save_failure(*app, " QSAVE ", "disk full");
  // Neither this call nor the next may replace "disk full": one carries the second-save refusal,
  // the other names a command that is no save.
  remember_save_failure(*app, "qsave", "A save is still running.");
  remember_save_failure(*app, "line", "other");
  EXPECT_EQ(app->save_failure_text, "disk full");
  // An interface command typed at the command line is answered by the interface.
  ASSERT_TRUE(submit_command_line(*app, "MENUBAR"));
  EXPECT_FALSE(app->flags.in_window_menu);
  // Counted just before the call, so the check is for exactly one added document, however many
  // were open.
  std::size_t before = app->session.documents.size();
  ASSERT_TRUE(run_command_from_ui(*app, "ui.sample", nlohmann::json::object()));
  EXPECT_EQ(app->session.documents.size(), before + 1);
}

TEST(RunCommands, AnEmptyLineRepeatsASurveyCommandThroughItsDialog) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  std::vector<std::string> asked;
  // Stands in for the interface: it records each id it is asked about and claims just
  // "surveyimport" as done.
  app->services.ui_command = [&asked](AppState&, std::string_view id, const base::JsonValue&) {
    asked.emplace_back(id);
    return UiCommandResult{id == "surveyimport" ? UiCommandResult::Kind::Done : UiCommandResult::Kind::NotHandled, {}};
  };
  app->session.repeat_command = "surveyimport";
  for (std::string_view line : {"", "\n", "  "}) {
    // Cleared for each blank line, so each must lead to exactly one question.
    asked.clear();
    ASSERT_TRUE(submit_command_line(*app, line));
    EXPECT_EQ(asked, std::vector<std::string>{"surveyimport"}) << "[" << line << "]";
  }
  // Any other command is repeated by the engine, without the interface being asked.
  app->session.repeat_command = "regen";
  asked.clear();
  (void)submit_command_line(*app, "\n");
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(asked.empty()) << asked.front();
}

}  // namespace
}  // namespace quodra::ui
