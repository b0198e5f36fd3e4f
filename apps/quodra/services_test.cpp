// The interface switches a user sets survive a restart: they travel from the frame into
// the stored record on a save and back into the frame at the next start.
#include <gtest/gtest.h>

#include "engine/files/temp_dir_for_tests.h"
#include "engine/session/session.h"
#include "services.h"
#include "ui/settings/desktop_settings.h"
#include "ui/shell/app_state.h"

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

}  // namespace
}  // namespace quodra::app
