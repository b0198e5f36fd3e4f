// One run's settings: a first start, a restart that finds what the last run kept, and
// a damaged store.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/files/temp_dir_for_tests.h"
#include "engine/session/session.h"
#include "ui/settings/desktop_settings.h"

namespace quodra::ui {
namespace {

struct OneRun {
  AppStorage store;
  DesktopSettings settings;
};

OneRun start(const std::filesystem::path& folder, engine::Session& session) {
  // Filled by hand, not by read_env_settings, so system_cursor stays NotGiven whatever the
  // machine's environment holds.
  EnvSettings env;
  env.config_dir = folder;
  AppStorage store = AppStorage::open(folder);
  DesktopSettings settings = start_desktop_settings(env, restore_workspace(folder), session, store);
  // start_desktop_settings works on the store by reference and may mark its file as one to keep,
  // so the store is moved out only after that call.
  return {std::move(store), std::move(settings)};
}

// What the program does on its regular saves: the settings' keys, then one write.
bool save(OneRun& run, const engine::Session& session) {
  run.settings.store(session, run.store);
  // True means the flush reported no error, not that the file changed: a damaged store that is
  // left alone also gives true, so tests that care read the file again.
  return run.store.flush().has_value();
}

// The empty folder gives neither a restored workspace nor stored preferences, the one combination
// in which start_desktop_settings applies the ribbon kind.
TEST(DesktopSettingsTest, FirstStartThenRestart) {
  engine::TempDir tmp;
  engine::Session session = engine::new_session();
  OneRun run = start(tmp.path, session);
  DesktopSettings& first = run.settings;
  EXPECT_TRUE(first.start_notices.empty());
  EXPECT_EQ(first.ui.workspace, WorkspaceKind::Ribbon);  // a first start opens the ribbon workspace

  switch_workspace(first.ui, WorkspaceKind::Toolsets);
  first.prefs.workspace_chosen = true;
  first.ui.show_status_bar = false;
  first.ui.theme = Theme::Light;
  first.options.interface_scale = 1.5f;
  EXPECT_FALSE(first.main_window);  // nothing stored yet: the first placement
  // A negative x is valid, as for a monitor left of the main one: stored places may run from
  // -100000 to 100000, and sizes from 1 to 16384.
  first.main_window = MainWindowState{-1200, 40, 1300, 820, true};
  EXPECT_TRUE(save(run, session));
  // The store does not write workspace.json; this call does. The restart needs it to get a
  // restored state, and workspace_from_file below is true only with one.
  EXPECT_FALSE(first.persist_workspace(MonotonicTime() + std::chrono::hours(1), true).notice);

  // A new session carries nothing over in memory, so what the second start finds came from the
  // folder.
  engine::Session next = engine::new_session();
  DesktopSettings second = start(tmp.path, next).settings;
  EXPECT_EQ(second.ui.workspace, WorkspaceKind::Toolsets);
  EXPECT_TRUE(second.prefs.workspace_from_file);
  EXPECT_FALSE(second.ui.show_status_bar);
  EXPECT_EQ(second.ui.theme, Theme::Light);
  EXPECT_EQ(second.options.interface_scale, 1.5f);
  // An empty optional never equals a value, so this also checks that a window was stored. The
  // outer parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(second.main_window, (MainWindowState{-1200, 40, 1300, 820, true}));
}

// The window's place is read leniently: what cannot place a window opens it as on a
// first start, without a notice, and the next save writes the window where it is.
TEST(DesktopSettingsTest, AStoredWindowPlaceThatCannotBeUsedIsPassedOver) {
  const std::string good = R"({"x": 10, "y": 20, "width": 900, "height": 700, "maximized": false})";
  // Each store is valid JSON with a text under the key, so only the inner text is at fault. In
  // order: no height, width 0 below the minimum 1, a fractional x, x of 2^64-1, width 99999 above
  // 16384, a number for maximized, an array, and text that does not parse. The huge x is compared
  // unsigned; read as signed it would wrap to -1, which is in range.
  const std::string cases[] = {
      R"({"vantel.window": "{\"x\": 10, \"y\": 20, \"width\": 900, \"maximized\": false}"})",
      R"({"vantel.window": "{\"x\": 10, \"y\": 20, \"width\": 0, \"height\": 700, \"maximized\": false}"})",
      R"({"vantel.window": "{\"x\": 10.5, \"y\": 20, \"width\": 900, \"height\": 700, \"maximized\": false}"})",
      R"({"vantel.window": "{\"x\": 18446744073709551615, \"y\": 20, \"width\": 900, \"height\": 700, \"maximized\": false}"})",
      R"({"vantel.window": "{\"x\": 10, \"y\": 20, \"width\": 99999, \"height\": 700, \"maximized\": false}"})",
      R"({"vantel.window": "{\"x\": 10, \"y\": 20, \"width\": 900, \"height\": 700, \"maximized\": 1}"})",
      R"({"vantel.window": "[10, 20, 900, 700]"})",
      R"({"vantel.window": "{oops"})",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    engine::TempDir tmp;
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // `start` opens it.
    std::ofstream(tmp.path / "ui-storage.json") << text;
    engine::Session session = engine::new_session();
    OneRun run = start(tmp.path, session);
    // The streamed message is evaluated only when the check fails, and then the list has a first
    // element to index.
    EXPECT_TRUE(run.settings.start_notices.empty()) << run.settings.start_notices[0];
    EXPECT_FALSE(run.settings.main_window);
    // store() leaves the window's key alone while main_window is empty, so a place must be set for
    // the save to replace the bad text.
    run.settings.main_window = MainWindowState{10, 20, 900, 700, false};
    EXPECT_TRUE(save(run, session));
    // Opened anew from the folder, so the checks see what reached the file and not what run.store
    // holds in memory.
    AppStorage reread = AppStorage::open(tmp.path);
    EXPECT_EQ(stored_main_window(reread), run.settings.main_window);
    // Compared as parsed JSON because the writer's dump orders keys and spaces differently from
    // the literal.
    EXPECT_EQ(nlohmann::json::parse(*reread.get(kMainWindowKey)), nlohmann::json::parse(good));
  }
}

TEST(DesktopSettingsTest, DamagedFilesAreNamedAtStart) {
  engine::TempDir tmp;
  std::ofstream(tmp.path / "ui-storage.json") << "{oops";
  std::ofstream(tmp.path / "workspace.json") << "[";
  engine::Session session = engine::new_session();
  OneRun run = start(tmp.path, session);
  const DesktopSettings& s = run.settings;
  // Stops the test here on a wrong count, since the lines below index both elements. The
  // workspace's message is pushed first and the store's last, which fixes their order.
  ASSERT_EQ(s.start_notices.size(), 2u);
  EXPECT_TRUE(s.start_notices[0].starts_with("Workspace could not be restored; its file was left unchanged."));
  EXPECT_TRUE(s.start_stderr[0].starts_with("Quodra workspace: Workspace could not be restored"));
  EXPECT_TRUE(s.start_notices[1].starts_with("Preferences could not be read; their file was left unchanged."));
  // The damaged store is kept as the user left it: the save writes nothing over it.
  EXPECT_TRUE(save(run, session));
  std::ifstream kept(tmp.path / "ui-storage.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{oops");
}

TEST(DesktopSettingsTest, AStoreOfValidJsonWithValuesOfTheWrongKindIsNamedAndKept) {
  struct Case {
    std::string text;
    std::string named;
  };
  // All of these parse as JSON, so the trouble shows only when a value is used. The second pairs a
  // bad theme with a good animations value, and the notice must still name the theme.
  const Case cases[] = {
      {R"({"vantel.prefs": {"theme": "dark"}})", "`vantel.prefs` holds object where a text was expected"},
      {R"({"vantel.prefs": "{\"theme\": 5, \"animations\": \"off\"}"})",
       "the preference `theme` holds number where string was expected"},
      {R"({"vantel.prefs": "[1]"})", "the preferences are not a JSON object"},
      {R"({"vantel.profile": "{\"interfaceScale\": \"big\"}"})",
       "the stored option `interfaceScale` was refused: interfaceScale must be from 0.5 to 3"},
      {R"({"vantel.profile": "{\"sysvars\": 7}"})", "the stored `sysvars` hold number where an object was expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine::TempDir tmp;
    std::ofstream(tmp.path / "ui-storage.json") << c.text;
    engine::Session session = engine::new_session();
    OneRun run = start(tmp.path, session);
    // A problem with a value goes through keep_file_as_is and comes back as the store's own
    // notice, pushed once at the end of the start.
    ASSERT_EQ(run.settings.start_notices.size(), 1u);
    const std::string& notice = run.settings.start_notices[0];
    EXPECT_TRUE(notice.starts_with("Preferences could not be read; their file was left unchanged.")) << notice;
    EXPECT_NE(notice.find("ui-storage.json"), std::string::npos) << notice;
    EXPECT_NE(notice.find(c.named), std::string::npos) << notice;
    EXPECT_TRUE(save(run, session));
    std::ifstream kept(tmp.path / "ui-storage.json");
    // The whole text must match, so a save may not even reformat the file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.text);
  }
}

// 3D-mouse settings that cannot be read leave the defaults and say nothing; the file
// is written again at the next save, like any other start.
TEST(DesktopSettingsTest, StoredMouseSettingsThatCannotBeReadLeaveTheDefaultsSilently) {
  // What "[false, 2]" should give: the array is read by position, enabled and then pan_speed, and
  // the remaining fields keep their defaults.
  SpaceMouseSettings from_array;
  from_array.enabled = false;
  from_array.pan_speed = 2.0;
  const std::pair<const char*, SpaceMouseSettings> cases[] = {
      {"5", SpaceMouseSettings{}},
      {R"(\"fast\")", SpaceMouseSettings{}},
      {"true", SpaceMouseSettings{}},
      {"null", SpaceMouseSettings{}},
      {R"({\"panSpeed\": 9})", SpaceMouseSettings{}},
      {"[false, 2]", from_array},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    engine::TempDir tmp;
    // The value lands inside a JSON text within JSON, so its quotes need backslashes. For "5" the
    // inner text is {"spacemouse": 5, "animations": "off"}.
    const std::string text =
        std::string(R"({"vantel.prefs": "{\"spacemouse\": )") + value + R"(, \"animations\": \"off\"}"})";
    std::ofstream(tmp.path / "ui-storage.json") << text;
    engine::Session session = engine::new_session();
    OneRun run = start(tmp.path, session);
    EXPECT_TRUE(run.settings.start_notices.empty()) << run.settings.start_notices[0];
    EXPECT_TRUE(run.settings.start_stderr.empty());
    EXPECT_EQ(run.settings.prefs.spacemouse, expected);
    // This key comes after the unreadable one, so it shows that the other preferences are still
    // applied.
    EXPECT_EQ(run.settings.ui.animations, AnimationPref::Off);
    // The changed theme can reach the next start only if the save really rewrote the file, which
    // tells this case from a store kept as it is.
    run.settings.ui.theme = Theme::Light;
    EXPECT_TRUE(save(run, session));
    engine::Session next = engine::new_session();
    EXPECT_EQ(start(tmp.path, next).settings.ui.theme, Theme::Light);
  }
}

}  // namespace
}  // namespace quodra::ui
