/*
 * Checks the options command at two levels. A table drives parse_option_key alone, one key and
 * value at a time, and the fixture tests then send whole objects through options_command and look
 * at both the answer and the state behind it. The session and settings are new for each test, but
 * the automatic-save values are process-wide, so the fixture restores them afterwards.
 */
#include "ui/settings/options_command.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_tables.h"
#include "ui/settings/desktop_settings.h"

namespace quodra::ui {
namespace {

using nlohmann::json;

TEST(OptionKeys, EachKeyTakesItsValuesAndNamesWhatItRefuses) {
  // The value is JSON text, not a C++ value, so that a row can tell 12 from 12.0 or give a wrong
  // type.
  struct Case {
    const char* key;
    const char* value;
    const char* refusal;  // "" taken, nullptr not an interface key
  };
  // Rows sit on the edges of the checks. 12.0 is refused for historyLines although it equals 12,
  // because it parses as a floating-point number. 31.0000001 is taken because singles near 31 lie
  // about 0.000002 apart, so it becomes exactly 31. 600.4 is refused although it would round to
  // 600, so the SAVETIME bound applies before rounding.
  const Case cases[] = {
      {"theme", R"(" Dark ")", ""},
      {"Theme", R"("dark")", nullptr},
      {"theme", "3", "theme must be text"},
      {"animations", R"("sometimes")", "animations must be system, on or off"},
      {"interfaceLanguage", R"("pt-BR")", ""},
      {"interfaceLanguage", R"("pt-br")",
       "interfaceLanguage must be auto, en, el, uk, pt-BR, de, es, cs, ru, fr, zh, it, ko, sv, ar, hu, tr, ms, bs or vi"},
      {"saveFormat", R"("..DWG")", ""},
      {"saveFormat", R"("pdf")", "saveFormat must be dxf or dwg"},
      {"saveVersion", "2013", ""},
      {"saveVersion", R"("R2013")", ""},
      {"saveVersion", "true", "saveVersion must be 2000, 2004, 2007, 2010, 2013 or 2018"},
      {"workspace", R"("Tool Sets")", ""},
      {"workspace", R"("classic")", "workspace must be ribbon or toolsets"},
      {"historyLines", "12", ""},
      {"historyLines", "12.0", "historyLines must be a whole number from 0 to 12"},
      {"historyLines", "13", "historyLines must be a whole number from 0 to 12"},
      {"historyLines", "-1", "historyLines must be a whole number from 0 to 12"},
      {"modelBackground", R"("FFAA00")", ""},
      {"modelBackground", R"("#FFF")", R"(modelBackground must be "#rrggbb" or null)"},
      {"modelBackground", "16", R"(modelBackground must be "#rrggbb" or null)"},
      {"snapMarkerSize", "31", ""},
      {"snapMarkerSize", "31.5", "snapMarkerSize must be from 5 to 31"},
      {"interfaceScale", "0.49", "interfaceScale must be from 0.5 to 3"},
      // The bounds hold for the single-precision value that is stored.
      {"snapMarkerSize", "31.0000001", ""},
      {"interfaceScale", "0.49999999", ""},
      {"snapMarkerSize", "1e300", "snapMarkerSize must be from 5 to 31"},
      {"savetime", "599.5", ""},
      {"SAVETIME", "-0", ""},
      {"SAVETIME", "600.4", "SAVETIME must be from 0 to 600 minutes"},
      {"SAVETIME", "-1", "SAVETIME must be from 0 to 600 minutes"},
      {"SAVETIME", R"("10")", "SAVETIME must be from 0 to 600 minutes"},
      {"ISAVEBAK", "true", ""},
      {"ISAVEBAK", "1.0", "ISAVEBAK must be 0 or 1"},
      {"ISAVEBAK", "2", "ISAVEBAK must be 0 or 1"},
      {"SAVEFILEPATH", R"(" /tmp/saves ")", ""},
      {"SAVEFILEPATH", R"("")", ""},
      {"SAVEFILEPATH", R"("/tmp/a\nb")", "SAVEFILEPATH must be a folder path"},
      {"SAVEFILEPATH", R"("/tmp/\u0085/saves")", "SAVEFILEPATH must be a folder path"},
      {"SAVEFILEPATH", "7", "SAVEFILEPATH must be a folder path"},
      {"PICKBOX", "5", nullptr},
      {"reset", "true", nullptr},
  };
  for (const Case& c : cases) {
    // New for each row, so that no row sees an entry left by an earlier one.
    OptionChanges changes;
    auto r = parse_option_key(c.key, json::parse(c.value), changes);
    // The null test must come first, since the next branch reads the first character of the
    // refusal.
    if (!c.refusal) {
      EXPECT_EQ(r, OptionKey::NotInterface) << c.key << " " << c.value;
    } else if (*c.refusal) {
      EXPECT_EQ(r, std::unexpected(std::string(c.refusal))) << c.key << " " << c.value;
    } else {
      // This row can also fail with NotInterface, when there is no error to read, hence the test
      // of `r` before error().
      EXPECT_EQ(r, OptionKey::Taken) << c.key << " " << c.value << " " << (r ? "" : r.error());
    }
  }
  // The table looks only at the verdict; from here on the stored values are checked: 599.5 minutes
  // rounds up to 600, a numeric year becomes text and the path loses its outer spaces.
  OptionChanges c;
  ASSERT_TRUE(parse_option_key("savetime", 599.5, c));
  EXPECT_EQ(c.save_time, 600u);
  ASSERT_TRUE(parse_option_key("saveVersion", 2013, c));
  EXPECT_EQ(c.save_version, "2013");
  ASSERT_TRUE(parse_option_key("SAVEFILEPATH", " /tmp/saves ", c));
  EXPECT_EQ(c.save_file_path, "/tmp/saves");
  // Both leading '#' are skipped, then ff gives 255, aa gives 170 and 00 gives 0.
  ASSERT_TRUE(parse_option_key("modelBackground", "##ffaa00", c));
  EXPECT_EQ(c.model_background, std::optional<Rgb>(Rgb{255, 170, 0}));
  // Null replaces the colour stored just above. The outer optional then says the key was given and
  // the inner one is empty, which differs from a key that was never given.
  ASSERT_TRUE(parse_option_key("modelBackground", nullptr, c));
  ASSERT_TRUE(c.model_background);  // given, as no colour
  EXPECT_FALSE(*c.model_background);
}

struct OptionsCommand : ::testing::Test {
  engine::Session session = engine::new_session();
  DesktopSettings settings;
  void SetUp() override {
    // The tests read the current document's change counter, so the session needs a drawing first.
    engine::new_drawing_document(session, true);
    settings.ui = default_ui_state();
    settings.options = default_app_options();
  }
  // The automatic-save settings belong to the process: put back for the other tests.
  void TearDown() override {
    engine::set_save_time_minutes(10);
    engine::set_isavebak(true);
    engine::set_save_file_path("");
  }
  // Unwraps the outer optional, which says whether the id was recognised. An unrecognised id fails
  // the test and becomes an error text, so the caller never dereferences an empty result. Ids that
  // should be ignored are therefore passed to options_command directly.
  std::expected<json, std::string> run(const json& params, std::string_view id = "options") {
    auto r = options_command(settings, session, id, params);
    EXPECT_TRUE(r.has_value()) << id;
    return r ? *r : std::unexpected(std::string("not handled"));
  }
};

TEST_F(OptionsCommand, OpensTheDialogOrAnswersEveryOption) {
  EXPECT_EQ(run(nullptr, "op"), json(nullptr));
  EXPECT_EQ(settings.ui.dialog, "options");
  EXPECT_EQ(run(json(3), "preferences"), std::unexpected(std::string("options: expected an object")));
  // Ids match exactly, in case and length. The null parameters on the next line would open the
  // dialog if "opt" were recognised.
  EXPECT_FALSE(options_command(settings, session, "Options", json::object()));
  EXPECT_FALSE(options_command(settings, session, "opt", nullptr));

  // Taken before the read: an empty object leaves nothing for the engine, so its handler is not
  // run and the counter must stay the same.
  const std::uint64_t changes = session.current_document()->change_counter;
  const auto all = run(json::object());
  ASSERT_TRUE(all);
  // 17 interface keys and 57 drafting settings; a name used by both would make the merged object
  // smaller.
  EXPECT_EQ(all->size(), 17u + 57u);
  EXPECT_EQ((*all)["theme"], "forest");
  EXPECT_EQ((*all)["ISAVEBAK"], 1);
  EXPECT_EQ((*all)["selectionColor"], nullptr);
  EXPECT_EQ((*all)["PICKBOX"], 3);
  EXPECT_EQ(session.current_document()->change_counter, changes) << "reading the options changes no drawing";
}

TEST_F(OptionsCommand, ARefusalChangesNothing) {
  const UiState ui = settings.ui;
  const AppOptions options = settings.options;
  // PICKBOX is kept by the session, not in `settings`, so it is read through the command.
  const json pickbox = run(json::object())->at("PICKBOX");
  // The first case stops at the interface check, before the engine sees "foo". The other two pass
  // that check with a theme and SAVETIME waiting, and the engine then refuses, so neither those
  // nor PICKBOX may change.
  const char* cases[][2] = {
      {R"({"theme": "blue", "foo": 1})", "theme must be system, forest, light or dark"},
      {R"({"theme": "light", "SAVETIME": 20, "PICKBOX": 9, "foo": 1})", "foo is not a profile setting"},
      {R"({"theme": "light", "SAVETIME": 20, "PICKBOX": 9, "reset": 2})", "`reset` must be true or false"},
  };
  for (const auto& [params, message] : cases) {
    const auto r = run(json::parse(params));
    ASSERT_FALSE(r) << params;
    EXPECT_NE(r.error().find(message), std::string::npos) << r.error();
    EXPECT_EQ(settings.ui, ui);
    EXPECT_EQ(settings.options, options);
    // 10 is the value TearDown puts back, so it holds whichever test ran before.
    EXPECT_EQ(engine::save_time_minutes(), 10u);
    EXPECT_EQ(run(json::object())->at("PICKBOX"), pickbox);
  }
}

TEST_F(OptionsCommand, AppliesEveryKindOfKeyAndResetsBeforeTheGivenOnes) {
  // One object mixes interface keys, automatic-save keys and CURSORSIZE, which goes to the engine.
  // The lower-case "savetime" is answered as SAVETIME, and "AC1027" as the year 2013.
  const auto r = run(json::parse(R"({"theme": "dark", "workspace": "toolsets", "historyLines": 6, "savetime": 599.5,
      "ISAVEBAK": false, "SAVEFILEPATH": "/tmp/saves", "selectionColor": "#102030", "interfaceScale": 1.25,
      "saveVersion": "AC1027", "CURSORSIZE": 40, "interfaceLanguage": "de"})"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["theme"], "dark");
  EXPECT_EQ((*r)["SAVETIME"], 600);
  EXPECT_EQ((*r)["ISAVEBAK"], 0);
  EXPECT_EQ((*r)["SAVEFILEPATH"], "/tmp/saves");
  EXPECT_EQ((*r)["selectionColor"], "#102030");
  EXPECT_EQ((*r)["saveVersion"], "2013");
  EXPECT_EQ((*r)["CURSORSIZE"], 40);
  EXPECT_EQ((*r)["workspace"], "toolsets");
  EXPECT_EQ(settings.ui.workspace, WorkspaceKind::Toolsets);
  EXPECT_EQ(settings.ui.history_lines, 6u);

  const auto reset = run(json::parse(R"({"reset": true, "theme": "light"})"));
  ASSERT_TRUE(reset) << reset.error();
  EXPECT_EQ((*reset)["theme"], "light");
  EXPECT_EQ((*reset)["historyLines"], 3);
  EXPECT_EQ((*reset)["selectionColor"], nullptr);
  EXPECT_EQ((*reset)["interfaceScale"], 1.0);
  EXPECT_EQ((*reset)["saveVersion"], "2018");
  // The engine resets this one, which shows that "reset" reaches it as well as the interface
  // settings.
  EXPECT_EQ((*reset)["CURSORSIZE"], 5);
  // What a reset keeps.
  EXPECT_EQ((*reset)["interfaceLanguage"], "de");
  EXPECT_EQ((*reset)["workspace"], "toolsets");
  EXPECT_EQ((*reset)["SAVETIME"], 600);
  EXPECT_EQ((*reset)["SAVEFILEPATH"], "/tmp/saves");
}

}  // namespace
}  // namespace quodra::ui
