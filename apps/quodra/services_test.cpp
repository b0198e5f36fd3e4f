// The interface switches a user sets survive a restart: they travel from the frame into
// the stored record on a save and back into the frame at the next start.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/files/temp_dir_for_tests.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "services.h"
#include "ui/control/control_dispatch.h"
#include "ui/settings/desktop_settings.h"
#include "ui/shell/app_state.h"
#include "ui/shell/ui_request.h"

namespace quodra::app {
namespace {

ui::DesktopSettings start(const std::filesystem::path& folder, ui::AppStorage& store, engine::Session& session) {
  ui::EnvSettings env;
  env.config_dir = folder;
  return ui::start_desktop_settings(env, ui::restore_workspace(folder), session, store);
}

// Saves the settings as the program does at its exit.
void save_at_exit(ui::DesktopSettings& settings, engine::Session& session, ui::AppStorage& store) {
  settings.store(session, store);
  ASSERT_TRUE(store.flush());
  EXPECT_FALSE(settings.persist_workspace(std::chrono::steady_clock::now(), true).notice);
}

ui::InterfaceFlags flags_at_restart(const std::filesystem::path& folder, engine::Session& session) {
  ui::AppStorage store = ui::AppStorage::open(folder);
  ui::DesktopSettings again = start(folder, store, session);
  ui::InterfaceFlags flags;
  flags_from_settings(again, flags);
  return flags;
}

// A first start in `folder`: `change` gets its flags and settings, which are then
// stored as the program stores them at exit.
template <class Change>
void first_run(const std::filesystem::path& folder, engine::Session& session, Change change) {
  ui::AppStorage store = ui::AppStorage::open(folder);
  ui::DesktopSettings settings = start(folder, store, session);
  ui::InterfaceFlags flags;
  flags_from_settings(settings, flags);
  change(flags, settings);
  save_at_exit(settings, session, store);
}

TEST(StoredInterfaceFlags, ASwitchTurnedOffStaysOffAfterARestart) {
  engine::TempDir tmp;
  engine::Session session = engine::new_session();
  first_run(tmp.path, session, [](ui::InterfaceFlags& flags, ui::DesktopSettings& settings) {
    EXPECT_TRUE(flags.ribbon_workspace);  // a first start
    flags.show_status_bar = false;
    flags.ribbon_workspace = false;
    flags_into_settings(flags, settings);
  });
  const ui::InterfaceFlags flags = flags_at_restart(tmp.path, session);
  EXPECT_FALSE(flags.show_status_bar);
  EXPECT_FALSE(flags.ribbon_workspace);
  EXPECT_TRUE(flags.show_command_line);
}

TEST(StoredInterfaceFlags, TheRibbonKeepsItsTabAndMinimizedStateAndFollowsTheWorkspace) {
  engine::TempDir tmp;
  engine::Session session = engine::new_session();
  first_run(tmp.path, session, [](ui::InterfaceFlags& flags, ui::DesktopSettings& settings) {
    EXPECT_TRUE(flags.show_ribbon);  // a first start is in the ribbon workspace, which has no menu bar
    EXPECT_FALSE(flags.in_window_menu);
    EXPECT_EQ(flags.ribbon_tab, "Home");
    flags.ribbon_tab = "Annotate";
    flags.ribbon_minimized = true;
    flags_into_settings(flags, settings);
    // The tool sets' arrangement has no ribbon, and switching back brings it again.
    flags.ribbon_workspace = false;
    flags_into_settings(flags, settings);
    EXPECT_FALSE(settings.ui.show_ribbon);
    EXPECT_TRUE(settings.ui.in_window_menu);
    flags_into_settings(flags, settings);
    EXPECT_FALSE(settings.ui.show_ribbon);
    flags.ribbon_workspace = true;
    flags_into_settings(flags, settings);
    EXPECT_TRUE(settings.ui.show_ribbon);
  });
  const ui::InterfaceFlags flags = flags_at_restart(tmp.path, session);
  EXPECT_TRUE(flags.show_ribbon);
  EXPECT_EQ(flags.ribbon_tab, "Annotate");
  EXPECT_TRUE(flags.ribbon_minimized);
}

// The environment turns the interface state's system cursor on; the canvas reads it, and a
// cursor the user turned on is still on after a restart.
TEST(StoredInterfaceFlags, TheSystemCursorIsTheInterfaceStatesAndIsKept) {
  engine::TempDir tmp;
  engine::Session session = engine::new_session();
  {
    ui::AppStorage store = ui::AppStorage::open(tmp.path);
    ui::EnvSettings env;
    env.config_dir = tmp.path;
    env.system_cursor = ui::Switch::On;
    EXPECT_TRUE(ui::start_desktop_settings(env, ui::restore_workspace(tmp.path), session, store).ui.system_cursor);
  }
  first_run(tmp.path, session, [](ui::InterfaceFlags& flags, ui::DesktopSettings& settings) {
    EXPECT_FALSE(flags.system_cursor);
    settings.ui.system_cursor = true;
  });
  EXPECT_TRUE(flags_at_restart(tmp.path, session).system_cursor);
}

// The desktop's interface around a first start's settings, driven by the control
// channel as a client drives the running program.
struct DesktopServices : ::testing::Test {
  engine::TempDir tmp;
  ui::AppStorage store = ui::AppStorage::open(tmp.path);
  std::unique_ptr<ui::AppState> app = ui::new_app_state(engine::new_session());
  std::shared_ptr<ui::DesktopSettings> settings;
  DesktopServices() {
    settings = std::make_shared<ui::DesktopSettings>(start(tmp.path, store, app->session));
    flags_from_settings(*settings, app->flags);
    ui::EnvSettings env;
    env.config_dir = tmp.path;
    install_shell_services(*app, env, settings);
    engine::new_drawing_document(app->session, true);
  }
  nlohmann::json call(std::string method, nlohmann::json params) {
    auto [request, waiter] = ui::new_ui_request(std::move(method), base::JsonValue(std::move(params)), false);
    ui::ControlOutcome o = ui::run_control_request(*app, request);
    auto* now = std::get_if<ui::ReplyNow>(&o);
    EXPECT_TRUE(now);
    return now ? now->answer.get() : nlohmann::json();
  }
  nlohmann::json script(std::string_view text) { return call("cmdline.script", {{"text", text}}); }
};

// A script's lines switch the menu bar and the workspace as the same lines typed do,
// answering the switch's question on the next line, from the control channel and from
// the SCRIPT command alike.
TEST_F(DesktopServices, ScriptLinesReachTheSwitches) {
  ASSERT_FALSE(app->flags.in_window_menu);  // a first start: the ribbon, no menu bar
  EXPECT_EQ(script("menubar 1\n")["ok"], true);
  EXPECT_TRUE(app->flags.in_window_menu);
  EXPECT_EQ(script("wscurrent\ntool sets\n")["ok"], true);
  EXPECT_FALSE(app->flags.ribbon_workspace);
  EXPECT_EQ(settings->ui.workspace, ui::WorkspaceKind::Toolsets);

  // A refused value ends the script, written once to the history.
  const nlohmann::json refused = script("menubar 2\nmenubar 0\n");
  EXPECT_EQ(refused["error"], "line 1: `menubar 2`: MENUBAR must be 0 or 1.");
  EXPECT_TRUE(app->flags.in_window_menu);
  const std::vector<std::string>& h = app->session.history;
  ASSERT_GE(h.size(), 2u);
  EXPECT_EQ(h[h.size() - 2], "Command: MENUBAR");
  EXPECT_EQ(h.back(), "MENUBAR must be 0 or 1.");

  const std::filesystem::path file = tmp.path / "switches.scr";
  std::ofstream(file) << "ui.workspace.ribbon\nMENUBAR {\"value\": 0}\n";
  const nlohmann::json ran = call("engine.execute", {{"command", "script"}, {"params", {{"path", file.string()}}}});
  EXPECT_EQ(ran["ok"], true) << ran.dump();
  EXPECT_FALSE(app->flags.in_window_menu);
  EXPECT_TRUE(app->flags.ribbon_workspace);
}

// Escape from the control channel gives up a pending switch question as the keyboard's
// does: the next line is no longer its answer.
TEST_F(DesktopServices, ControlEscapeCancelsAPendingSwitchQuestion) {
  call("cmdline.input", {{"text", "menubar"}});
  ASSERT_EQ(app->services.pending_prompt(*app), "Enter new value for MENUBAR <0>: ");
  call("cmdline.key", {{"key", "esc"}});
  EXPECT_EQ(app->services.pending_prompt(*app), "");
  EXPECT_EQ(app->session.history.back(), "*Cancel*");
  call("cmdline.input", {{"text", "1"}});
  EXPECT_FALSE(app->flags.in_window_menu);
}

}  // namespace
}  // namespace quodra::app
