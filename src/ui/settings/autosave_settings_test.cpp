// The stored automatic-save settings: what each stored value does to the three settings,
// and that they come back after a restart.
#include "ui/settings/autosave_settings.h"

#include <gtest/gtest.h>

#include "engine/files/temp_dir_for_tests.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_tables.h"
#include "ui/settings/desktop_settings.h"

namespace quodra::ui {
namespace {

// The settings are the process's: each test puts back what it found.
struct KeptAutosaveSettings {
  // The initializers read the settings when the object is made, so it has to be declared before a
  // test changes any of them.
  std::uint32_t minutes = engine::save_time_minutes();
  std::string folder = engine::save_file_path();
  bool backup = engine::isavebak();
  void set(std::uint32_t m, std::string_view f, bool b) {
    engine::set_save_time_minutes(m);
    engine::set_save_file_path(f);
    engine::set_isavebak(b);
  }
  // Runs as well when a failed ASSERT leaves the test early, so the next test does not start from
  // changed settings.
  ~KeptAutosaveSettings() { set(minutes, folder, backup); }
};

TEST(AutosaveSettings, EachStoredValueCountsOnlyWhenItsKindIsRight) {
  KeptAutosaveSettings kept;
  struct Case {
    const char* stored;
    std::uint32_t minutes;
    const char* folder;
    bool backup;
  };
  // Starting from 10 minutes, folder "/old" and backups on.
  const Case cases[] = {
      {R"({"savetime": 25, "saveFilePath": " /new ", "backup": false})", 25, "/new", false},
      {R"({"savetime": 900})", 600, "/old", true},
      {R"({"savetime": 18446744073709551615})", 600, "/old", true},
      {R"({"savetime": 18446744073709551616})", 600, "/old", true},  // beyond 64 bits: read as floating point
      {R"({"savetime": 2.5e1})", 25, "/old", true},
      {R"({"savetime": -5})", 10, "/old", true},
      {R"({"savetime": -1e1})", 10, "/old", true},
      {R"({"savetime": "30"})", 10, "/old", true},
      {R"({"savetime": 2.5, "saveFilePath": 3, "backup": "yes"})", 10, "/old", true},
      {R"({"savetime": 0, "saveFilePath": ""})", 0, "", true},
      {R"([1, 2])", 10, "/old", true},
      {R"({"savetime": 5)", 10, "/old", true},
  };
  // The cases cover the cap (900 gives 600), whole numbers written as floats (2.5e1 gives 25) and
  // refused values (-5 leaves 10). An empty folder text is a value and clears "/old", whereas a
  // missing key keeps it. The parser passes " /new " on with its spaces; they are gone once it has
  // been through the engine's setting.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Put back for every case, so a key that is missing or refused shows as 10, "/old" or true
    // instead of the previous case's result.
    kept.set(10, "/old", true);
    restore_autosave_settings(c.stored);
    EXPECT_EQ(engine::save_time_minutes(), c.minutes);
    EXPECT_EQ(engine::save_file_path(), c.folder);
    EXPECT_EQ(engine::isavebak(), c.backup);
  }
}

TEST(AutosaveSettings, KeptInTheStoreAcrossARestart) {
  KeptAutosaveSettings kept;
  kept.set(10, "", true);
  EXPECT_EQ(autosave_settings_text(), R"({"backup":true,"saveFilePath":"","savetime":10})");

  engine::TempDir tmp;
  EnvSettings env;
  env.config_dir = tmp.path;
  {
    engine::Session session = engine::new_session();
    AppStorage store = AppStorage::open(tmp.path);
    DesktopSettings settings = start_desktop_settings(env, restore_workspace(tmp.path), session, store);
    // Set after the start, so store has to pick up the values current at that moment. All three
    // differ from the 10, "" and true set before the second start, so a setting that was not
    // restored would show.
    kept.set(3, (tmp.path / "copies").string(), false);
    settings.store(session, store);
    ASSERT_TRUE(store.flush());
  }
  // The settings outlive the session and store of the block above; without this reset the checks
  // below would pass even if nothing were read back.
  kept.set(10, "", true);
  engine::Session session = engine::new_session();
  AppStorage store = AppStorage::open(tmp.path);
  (void)start_desktop_settings(env, restore_workspace(tmp.path), session, store);
  EXPECT_EQ(engine::save_time_minutes(), 3u);
  EXPECT_EQ(engine::save_file_path(), (tmp.path / "copies").string());
  EXPECT_FALSE(engine::isavebak());
}

}  // namespace
}  // namespace quodra::ui
