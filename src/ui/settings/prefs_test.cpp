// The stored interface preferences and the stored profile of the options.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session/session.h"
#include "engine/sysvars/sysvar_access.h"
#include "ui/settings/options.h"
#include "ui/settings/prefs.h"

namespace quodra::ui {
namespace {

using nlohmann::json;

// Each test starts from the default state, so a member the document leaves alone can be compared
// with its default.
struct Loaded {
  UiState ui = default_ui_state();
  AppPrefs app;
};

// Sets workspace_from_file before the load, because that flag decides whether a stored kind is
// applied. The message of load_ui_state is dropped: these tests look only at the values left
// behind.
Loaded load(const std::string& text, bool from_file = false) {
  Loaded l;
  l.app.workspace_from_file = from_file;
  load_ui_state(l.ui, l.app, text);
  return l;
}

TEST(PrefsTest, DefaultsWriteTheAlwaysMembersOnlyAndReadBackUnchanged) {
  Loaded d;
  const std::string text = save_prefs(d.ui, d.app);
  // The whole text is compared, so the byte order of the keys and the compact form are fixed along
  // with the values. Members still at their default, such as the recent files and the workspace
  // kind, are left out; the theme and the save format are written together with the default they
  // were saved under.
  EXPECT_EQ(text,
            R"({"animations":"system","interfaceLanguage":"auto","razivoduz":{},"saveFormat":"dwg",)"
            R"("saveFormatDefault":"dwg","saveVersion":"2018","theme":"forest","themeDefault":"forest"})");
  Loaded back = load(text);
  EXPECT_EQ(back.ui, d.ui);
  // The default document has no "workspace" member, so reading it does not count as a choice.
  EXPECT_FALSE(back.app.workspace_chosen);

  // Everything the document carries survives a save and a load.
  Loaded s;
  s.ui.theme = Theme::Dark;
  s.ui.animations = AnimationPref::Off;
  s.ui.interface_language = InterfaceLanguage::Vi;
  s.ui.save_format = SaveFormat::Dxf;
  s.ui.save_version = "2007";
  s.ui.recent_files = {"/b.dxf", "/a.dwg"};
  s.ui.last_lisp_dir = "/lisp";
  s.app.razivoduz = json{{"tab", 2}};
  s.app.spacemouse.pan_speed = 2;
  s.app.assistant_consent = AssistantConsent::On;
  s.app.assistant_tier = AssistantTier::Standard;
  s.app.assistant_step_limit = 40;
  // Puts the default ribbon arrangement in place and keeps the tool sets in other_workspace. The
  // document carries only the kind, so the states can be equal after the load only if the load
  // builds the same arrangement from it. workspace_chosen is still false here: the ribbon kind has
  // to be written without it.
  apply_workspace_kind(s.ui, WorkspaceKind::Ribbon);
  Loaded r = load(save_prefs(s.ui, s.app));
  EXPECT_EQ(r.ui, s.ui);
  // The palette's member comes back exactly as it was stored, since nothing interprets it on the
  // way.
  EXPECT_EQ(r.app.razivoduz, s.app.razivoduz);
  EXPECT_EQ(r.app.spacemouse, s.app.spacemouse);
  EXPECT_EQ(r.app.assistant_consent, AssistantConsent::On);
  EXPECT_EQ(r.app.assistant_tier, AssistantTier::Standard);
  EXPECT_EQ(r.app.assistant_step_limit, 40u);
}

// Each row is loaded into a fresh default state, so a value other than the default can come only
// from that row's document.
TEST(PrefsTest, EachMemberIsReadOnItsOwn) {
  struct Case {
    const char* doc;
    // A stored theme counts only beside a themeDefault that names the present default, forest.
    // With "light" there, or with no themeDefault, the dark theme is passed over.
    Theme theme;
    // The save format follows the same rule with saveFormatDefault: "dxf" alone leaves Dwg, while
    // "DXF" beside "dwg" gives Dxf, whatever the letter case.
    SaveFormat format;
    // A leading R is dropped, so "R2013" gives "2013". A version that is not offered, such as
    // "2019", leaves "2018".
    const char* version;
    // The row with the theme 5 shows that a member of the wrong type does not stop the others: its
    // pt-BR is still taken.
    InterfaceLanguage language;
  } cases[] = {
      {R"({"theme":"dark"})", Theme::Forest, SaveFormat::Dwg, "2018", InterfaceLanguage::Auto},
      {R"({"theme":"dark","themeDefault":"forest"})", Theme::Dark, SaveFormat::Dwg, "2018", InterfaceLanguage::Auto},
      {R"({"theme":"dark","themeDefault":"light"})", Theme::Forest, SaveFormat::Dwg, "2018", InterfaceLanguage::Auto},
      {R"({"saveFormat":"dxf"})", Theme::Forest, SaveFormat::Dwg, "2018", InterfaceLanguage::Auto},
      {R"({"saveFormat":"DXF","saveFormatDefault":"dwg"})", Theme::Forest, SaveFormat::Dxf, "2018", InterfaceLanguage::Auto},
      {R"({"saveVersion":"R2013"})", Theme::Forest, SaveFormat::Dwg, "2013", InterfaceLanguage::Auto},
      {R"({"saveVersion":"2019"})", Theme::Forest, SaveFormat::Dwg, "2018", InterfaceLanguage::Auto},
      {R"({"interfaceLanguage":"DE"})", Theme::Forest, SaveFormat::Dwg, "2018", InterfaceLanguage::Auto},
      {R"({"interfaceLanguage":"pt-BR","theme":5,"themeDefault":"forest"})", Theme::Forest, SaveFormat::Dwg, "2018",
       InterfaceLanguage::PtBr},
      {"not json", Theme::Forest, SaveFormat::Dwg, "2018", InterfaceLanguage::Auto},
      {"[1]", Theme::Forest, SaveFormat::Dwg, "2018", InterfaceLanguage::Auto},
  };
  for (const Case& c : cases) {
    Loaded l = load(c.doc);
    EXPECT_EQ(l.ui.theme, c.theme) << c.doc;
    EXPECT_EQ(l.ui.save_format, c.format) << c.doc;
    EXPECT_EQ(l.ui.save_version, c.version) << c.doc;
    EXPECT_EQ(l.ui.interface_language, c.language) << c.doc;
  }
  // Blanks around the name and its letter case do not matter.
  EXPECT_EQ(load(R"({"animations":" OFF "})").ui.animations, AnimationPref::Off);
  // 3D-mouse settings out of their range are not taken, not even in part.
  EXPECT_EQ(load(R"({"spacemouse":{"enabled":false,"panSpeed":9}})").app.spacemouse, SpaceMouseSettings{});
  // 3 is the upper end of the range and is still accepted; the members that are not named keep
  // their defaults.
  EXPECT_EQ(load(R"({"spacemouse":{"zoomSpeed":3}})").app.spacemouse.zoom_speed, 3.0);

  // Empty entries and entries that are not strings are skipped one by one, and the rest keep their
  // order.
  EXPECT_EQ(load(R"({"recentFiles":["a","",3,"b"]})").ui.recent_files, (std::vector<std::string>{"a", "b"}));
  // Twelve entries are more than kRecentFilesLimit, so the list is cut to 9.
  json twelve = json::array();
  for (int i = 0; i < 12; ++i) twelve.push_back("/d" + std::to_string(i));
  EXPECT_EQ(load(json{{"recentFiles", twelve}}.dump()).ui.recent_files.size(), 9u);

  struct Assistant {
    const char* doc;
    // The tier is taken only when "tiers" is 2 in the same record; "standard" alone leaves Quick.
    AssistantTier tier;
    // Whole numbers are brought into 5 to 60: 3 becomes 5 and 99 becomes 60. 99999999999 does not
    // fit in 32 bits, so it has to be limited before it is narrowed. A negative or fractional
    // number is no step count and leaves 25.
    std::uint32_t limit;
  } assistant[] = {
      {R"({"assistant":{"tier":"standard"}})", AssistantTier::Quick, 25},
      {R"({"assistant":{"tier":"standard","tiers":2}})", AssistantTier::Standard, 25},
      {R"({"assistant":{"stepLimit":3}})", AssistantTier::Quick, 5},
      {R"({"assistant":{"stepLimit":99}})", AssistantTier::Quick, 60},
      {R"({"assistant":{"stepLimit":99999999999}})", AssistantTier::Quick, 60},
      {R"({"assistant":{"stepLimit":-1}})", AssistantTier::Quick, 25},
      {R"({"assistant":{"stepLimit":2.5}})", AssistantTier::Quick, 25},
  };
  for (const Assistant& c : assistant) {
    Loaded l = load(c.doc);
    EXPECT_EQ(l.app.assistant_tier, c.tier) << c.doc;
    EXPECT_EQ(l.app.assistant_step_limit, c.limit) << c.doc;
  }
}

TEST(PrefsTest, WorkspaceKindFollowsTheFileAndTheUsersChoice) {
  // A stored kind applies only when workspace.json restored nothing.
  Loaded l = load(R"({"workspace":"Drafting & Annotation"})");
  EXPECT_EQ(l.ui.workspace, WorkspaceKind::Ribbon);
  EXPECT_TRUE(l.ui.show_ribbon);
  EXPECT_TRUE(l.app.workspace_chosen);
  // The same kind of member is ignored when the arrangement came from the file: the default tool
  // sets stay, and nothing is marked as chosen.
  l = load(R"({"workspace":"ribbon"})", /*from_file=*/true);
  EXPECT_EQ(l.ui.workspace, WorkspaceKind::Toolsets);
  EXPECT_FALSE(l.app.workspace_chosen);

  // Tool sets restored from the file and never chosen: no "workspace" member.
  EXPECT_EQ(save_prefs(l.ui, l.app).find("\"workspace\""), std::string::npos);
  // Once chosen, the kind is written even though tool sets are the default.
  l.app.workspace_chosen = true;
  EXPECT_NE(save_prefs(l.ui, l.app).find("\"workspace\":\"toolsets\""), std::string::npos);
}

TEST(OptionsTest, SetterChecksEachValue) {
  struct Case {
    const char* key;
    const char* value;
    // Both ends of a range belong to it, so a marker size of 5 passes. A value of the wrong type
    // gets the same message as one out of range, as the scale "2" given as text shows.
    const char* message;  // "" when accepted
  } cases[] = {
      {"systemCursor", "1", "systemCursor must be true or false"},
      {"timeSensitiveRightClick", "false", ""},
      {"modelBackground", R"("##FF8000")", ""},
      {"modelBackground", R"("#ff80")", "modelBackground must be \"#rrggbb\" or null"},
      {"selectionColor", "null", ""},
      {"snapMarkerSize", "40", "snapMarkerSize must be from 5 to 31"},
      {"snapMarkerSize", "5", ""},
      {"interfaceScale", "0.4", "interfaceScale must be from 0.5 to 3"},
      {"interfaceScale", R"("2")", "interfaceScale must be from 0.5 to 3"},
      {"theme", R"(" Dark ")", ""},
      {"theme", R"("blue")", "theme must be system, forest, light or dark"},
  };
  for (const Case& c : cases) {
    PendingOptions pending;
    auto message = set_option(c.key, json::parse(c.value), pending);
    // set_option gives no message on success, which value_or turns into the empty text of the
    // accepted rows.
    EXPECT_EQ(message.value_or(""), c.message) << c.key << " " << c.value;
  }
  PendingOptions pending;
  ASSERT_FALSE(set_option("modelBackground", json(" ##FF8000 "), pending));
  // Blanks and repeated # signs are dropped before the digits are read: FF, 80 and 00 give 255,
  // 128 and 0.
  EXPECT_EQ(pending.options.model_background, (Rgb{255, 128, 0}));
  // "reset" brings the options back to their defaults but takes the cursor from its value at the
  // start of the run, so the two are set apart here.
  pending.system_cursor_at_start = true;
  ASSERT_FALSE(set_option("reset", nullptr, pending));
  EXPECT_EQ(pending.options, default_app_options());
  EXPECT_TRUE(pending.system_cursor);
}

TEST(OptionsTest, ProfileRoundTripsWithTheDraftingSettings) {
  engine::Session session = engine::new_session();
  AppOptions o = default_app_options();
  const std::string text = options_to_json(o, false, session);
  // Keys in byte order: "systemCursor" sorts before "sysvars".
  EXPECT_TRUE(text.starts_with(R"({"interfaceScale":1.0,"modelBackground":null,"paperBackground":null,)"
                               R"("selectionColor":null,"snapMarkerSize":11.0,"systemCursor":false,"sysvars":{)"))
      << text;
  EXPECT_TRUE(text.ends_with(R"(},"timeSensitiveRightClick":true,"version":1})")) << text;

  o.model_background = Rgb{1, 2, 3};
  o.interface_scale = 2;
  o.time_sensitive_right_click = false;
  json profile = json::parse(options_to_json(o, true, session));
  // The variable is changed in the parsed profile and not in the first session, so the second
  // session can get it only through "sysvars".
  profile["sysvars"]["ORTHOMODE"] = 1;
  engine::Session other = engine::new_session();
  AppOptions restored = default_app_options();
  // Starts as false, so that true afterwards must have come from the profile.
  bool cursor = false;
  restore_options(restored, cursor, other, profile.dump());
  EXPECT_EQ(restored, o);
  EXPECT_TRUE(cursor);
  EXPECT_EQ(engine::get_system_variable(other, "ORTHOMODE"), json(1));
}

TEST(OptionsTest, RestoreKeepsWhatItCannotUse) {
  engine::Session session = engine::new_session();
  AppOptions o = default_app_options();
  bool cursor = true;
  // 40 is above the marker's limit of 31 and leaves 11, while the scale beside it is still taken.
  restore_options(o, cursor, session, R"({"snapMarkerSize":40,"interfaceScale":2,"systemCursor":false})");
  EXPECT_EQ(o.snap_marker_size, 11.0f);
  EXPECT_EQ(o.interface_scale, 2.0f);
  EXPECT_TRUE(cursor);  // the environment's choice stands

  // Well-formed JSON with a valid scale, refused for its length alone: the padding by itself is
  // 65537 bytes, one more than 64 KiB.
  std::string big = R"({"interfaceScale":3,"pad":")" + std::string(65537, 'x') + "\"}";
  AppOptions untouched = default_app_options();
  bool off = false;
  restore_options(untouched, off, session, big);
  // Text that cannot be parsed changes nothing either.
  restore_options(untouched, off, session, "{");
  EXPECT_EQ(untouched, default_app_options());
  EXPECT_FALSE(off);
}

}  // namespace
}  // namespace quodra::ui
