/*
 * Checks the page's logic without drawing its rows. The first test feeds routines_tab_upkeep
 * hand-picked frame numbers and name lists; the others use a fixture that keeps one routine
 * through the real command in a temporary folder and then pass actions to run_routine_action,
 * looking at both the page state and the session's routine list. The steps of a test build on the
 * state left by the ones before, so their order matters.
 */
#include "ui/dialogs/options/routines_tab.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace routine_action;

// The state carries over from one call to the next, so the frame numbers must follow on: 5 to 9
// run without a gap, and 11 after 9 counts as a return.
TEST(RoutinesTab, UpkeepClearsWhatNoLongerApplies) {
  RoutinesTabState state;
  const std::vector<std::string> names = {"FRAME", "MARK"};
  EXPECT_TRUE(routines_tab_upkeep(state, names, 5, false));  // first draw: read the folder
  EXPECT_FALSE(routines_tab_upkeep(state, names, 6, false));
  state.inline_name = "MARK";
  state.edit_text = "MARK2";
  state.row_error = std::pair{std::string("FRAME"), std::string("refused")};
  EXPECT_FALSE(routines_tab_upkeep(state, names, 7, true));  // Escape leaves a rename editor alone
  EXPECT_EQ(state.edit_text, "MARK2");
  EXPECT_FALSE(routines_tab_upkeep(state, {"FRAME"}, 8, false));  // MARK went elsewhere
  EXPECT_FALSE(state.inline_name || state.edit_text);
  EXPECT_TRUE(state.row_error);
  // edit_text was cleared above, so the name alone stands for the delete question, which Escape
  // ends together with the error still held for FRAME.
  state.inline_name = "FRAME";  // confirming a delete
  EXPECT_FALSE(routines_tab_upkeep(state, {"FRAME"}, 9, true));
  EXPECT_FALSE(state.inline_name || state.row_error);
  state.inline_name = "FRAME";
  state.row_error = std::pair{std::string("FRAME"), std::string("refused")};
  EXPECT_TRUE(routines_tab_upkeep(state, {"FRAME"}, 11, false));  // left for a frame
  EXPECT_FALSE(state.inline_name || state.row_error);
}

struct RoutinesTabActions : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  // The process id in the name keeps test runs that go on at the same time out of each other's
  // folder.
  fs::path folder = fs::temp_directory_path() / ("quodra_routines_tab_" + std::to_string(::getpid()));
  RoutinesTabState state;

  void SetUp() override {
    fs::remove_all(folder);
    app->session.routines_folder = folder;
    engine::new_drawing_document(app->session, true);
    // Given in lower case; the tests below find the routine as MARK.
    const json mark{{"name", "mark"}, {"does", "draws a point"}, {"code", "(defun mark () (princ))"}};
    auto kept = run_command_from_ui(*app, "routine.keep", base::JsonValue(mark));
    ASSERT_TRUE(kept) << kept.error();
  }
  void TearDown() override { fs::remove_all(folder); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const engine::RoutineFile& r : app->session.routines) out.push_back(r.name);
    return out;
  }
};

TEST_F(RoutinesTabActions, RenameSendsTheTrimmedNameAndKeepsTheEditorOnARefusal) {
  EXPECT_FALSE(run_routine_action(*app, state, StartRename{"MARK"}));
  EXPECT_EQ(state.edit_text, "MARK");
  // Cleared by hand, so that the check after the refusal proves the rename asked for the focus
  // again.
  state.focus_request = false;
  run_routine_action(*app, state, Rename{"MARK", "bad name!"});
  ASSERT_TRUE(state.row_error);
  EXPECT_EQ(state.row_error->first, "MARK");
  EXPECT_EQ(state.edit_text, "MARK");  // still open, focused again
  EXPECT_TRUE(state.focus_request);
  run_routine_action(*app, state, Rename{"MARK", "  tick  "});
  EXPECT_FALSE(state.row_error || state.inline_name || state.edit_text);
  EXPECT_EQ(names(), std::vector<std::string>{"TICK"});
}

TEST_F(RoutinesTabActions, DeleteAsksFirstAndRunWaitsForTheAssistant) {
  run_routine_action(*app, state, ConfirmDelete{"MARK"});
  EXPECT_EQ(state.inline_name, "MARK");
  EXPECT_FALSE(state.edit_text);
  run_routine_action(*app, state, Cancel{});
  EXPECT_FALSE(state.inline_name);
  EXPECT_EQ(names(), std::vector<std::string>{"MARK"});

  // An empty turn is enough: Run only tests whether one is present.
  app->assistant_turn = AssistantTurn{};
  EXPECT_FALSE(run_routine_action(*app, state, routine_action::Run{"MARK"}));
  ASSERT_TRUE(state.row_error);
  EXPECT_EQ(state.row_error->second, kAssistantWorking);
  app->assistant_turn.reset();

  // Run starts the routine even while another command waits for a point.
  ASSERT_TRUE(engine::submit_typed_line(app->session, "line"));
  ASSERT_TRUE(app->session.running);
  // Only history lines added from here on are counted, so a prompt the line command wrote earlier
  // does not spoil the check.
  const std::size_t lines = app->session.history.size();
  EXPECT_TRUE(run_routine_action(*app, state, routine_action::Run{"MARK"}));
  EXPECT_TRUE(!app->session.running || app->session.running->name != "line");
  EXPECT_EQ(std::count(app->session.history.begin() + std::ptrdiff_t(lines), app->session.history.end(),
                       "Point or option keyword required."),
            0);

  run_routine_action(*app, state, Delete{"MARK"});
  EXPECT_TRUE(names().empty());
  EXPECT_FALSE(state.row_error);
  run_routine_action(*app, state, Delete{"MARK"});  // gone already: the command's refusal shows
  ASSERT_TRUE(state.row_error);
  EXPECT_FALSE(state.row_error->second.empty());
}

}  // namespace
}  // namespace quodra::ui
