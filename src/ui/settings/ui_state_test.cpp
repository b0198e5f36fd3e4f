// The interface settings record: its JSON form with defaults, the reading rules and
// their errors, the workspace kinds' arrangements and remote control's change.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "ui/settings/settings_folder.h"
#include "ui/settings/ui_state.h"

namespace quodra::ui {
namespace {

using nlohmann::json;

// Reads JSON text and built records through the settings readers and compares what comes back with
// whole records, written JSON or exact error texts. The tests share no state: each builds its own
// records, mostly from `default_ui_state`, and changes a few members so that a lost or overwritten
// value shows. The order within a test matters, since later steps work on the record earlier ones
// left behind. This helper reduces a read to "ok" or its error text, which lets a table hold one
// expected string for both outcomes.
std::string read_error(const std::string& text) {
  auto r = ui_state_from_json(json::parse(text));
  return r ? "ok" : r.error();
}

TEST(UiStateTest, DefaultsRoundTripAndWriteAllMembersSorted) {
  const UiState d = default_ui_state();
  json j = ui_state_to_json(d);
  EXPECT_EQ(j.size(), 31u);
  auto back = ui_state_from_json(j);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(ui_state_to_json(*back), j);
  // An object with no members must equal the defaults as a record, docking included, not just in
  // written form.
  EXPECT_EQ(ui_state_from_json(json::object()).value(), d);
  const std::string text = base::json_text(j);
  // The prefix pins the byte order of the keys: "dialog" comes before "docking" because 'i' sorts
  // before 'o'. It also shows that an absent option is written as null rather than left out.
  EXPECT_TRUE(text.starts_with(R"({"animations":"system","collapsedGroups":[],"dialog":null,"docking":{)")) << text;

  // A changed record survives the trip too, the other arrangement and options included.
  UiState s = d;
  s.theme = Theme::Dark;
  s.interface_language = InterfaceLanguage::PtBr;
  s.recent_files = {"/a.dwg", "/b.dxf"};
  s.dialog = "block";
  s.last_lisp_dir = "/lisp";
  // 40 is a valid value for the record itself; the limit of 12 applies only where the workspace
  // file is checked.
  s.history_lines = 40;
  // Switching fills `other_workspace`, so the trip below also covers a stored arrangement and not
  // just null.
  switch_workspace(s, WorkspaceKind::Ribbon);
  // Compared as written: a workspace is always written as version 2.
  EXPECT_EQ(ui_state_to_json(ui_state_from_json(json::parse(ui_state_to_json(s).dump())).value()), ui_state_to_json(s));
}

// The rules the table fixes: unknown members are ignored, and an enumeration reads from its exact,
// case-sensitive name or from a map with that name as its single key and null as its value.
// Numbers are not taken for booleans, and a negative or fractional number is not taken for a
// count. An error inside a nested value is passed up unchanged, without naming the member it came
// from.
TEST(UiStateTest, ReadingRulesAndErrors) {
  struct Case {
    const char* json;
    const char* expect;  // "ok" or the error
  } cases[] = {
      {R"({"theme": "dark", "unknownMember": [1, 2]})", "ok"},
      {R"({"theme": {"dark": null}})", "ok"},
      {R"({"dialog": null})", "ok"},
      {R"({"historyLines": 40})", "ok"},
      {R"({"theme": "Dark"})", "unknown variant `Dark`, expected one of `system`, `light`, `dark`, `forest`"},
      {R"({"workspace": "Ribbon"})", "unknown variant `Ribbon`, expected `ribbon` or `toolsets`"},
      {R"({"theme": {"dark": 1}})", "invalid type: integer `1`, expected unit"},
      {R"({"theme": {"dark": null, "light": null}})", "invalid value: map, expected map with a single key"},
      {R"({"theme": 3})", "invalid type: integer `3`, expected string or map"},
      {R"({"historyLines": -1})", "invalid value: integer `-1`, expected u64"},
      {R"({"historyLines": 2.5})", "invalid type: floating point `2.5`, expected u64"},
      {R"({"showToolbar": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"recentFiles": ["a", 3]})", "invalid type: integer `3`, expected a string"},
      {R"({"collapsedGroups": "a"})", "invalid type: string \"a\", expected a sequence"},
      {R"({"interfaceLanguage": "pt-br"})", "unknown variant `pt-br`, expected one of `auto`, `en`, `el`, `uk`, "
                                            "`pt-BR`, `de`, `es`, `cs`, `ru`, `fr`, `zh`, `it`, `ko`, `sv`, `ar`, "
                                            "`hu`, `tr`, `ms`, `bs`, `vi`"},
      {R"({"docking": {"version": 1, "layout": 5}})", "invalid type: integer `5`, expected struct Layout"},
      {R"({"docking": {"hidden": [["layers"]]}})", "invalid length 1, expected a tuple of size 2"},
      {R"({"docking": [1, {"root": null, "floating": []}, [], null, false, 6]})",
       "invalid length 6, expected fewer elements in array"},
      {R"({"otherWorkspace": {"showPalettes": 1}})", "invalid type: integer `1`, expected a boolean"},
      {"null", "invalid type: unit value, expected struct UiState"},
      {"[{}, \"en\"]", "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error(c.json), c.expect) << c.json;

  json long_array = json::array();
  // 32 elements is one more than the record's 31 members. The expected error is about the length
  // although the elements are all null.
  for (int i = 0; i < 32; ++i) long_array.push_back(nullptr);
  EXPECT_EQ(ui_state_from_json(long_array).error(), "invalid length 32, expected fewer elements in array");

  // Only what was given changes; a repeated member keeps its later value.
  UiState s = ui_state_from_json(json::parse(R"({"theme": "dark", "theme": "light"})")).value();
  // Comparing the whole record, not just the theme, proves that no other member moved from its
  // default.
  UiState expected = default_ui_state();
  expected.theme = Theme::Light;
  EXPECT_EQ(s, expected);
  // In the array form position 0 is the docking and position 1 the language, so `{}` stands for an
  // empty workspace and "de" sets the language. The positions left out take their defaults.
  s = ui_state_from_json(json::parse(R"([{}, "de"])")).value();
  EXPECT_EQ(s.interface_language, InterfaceLanguage::De);
  EXPECT_TRUE(s.show_toolsets);
}

TEST(UiStateTest, WorkspaceAndArrangementForms) {
  Workspace empty = workspace_from_json(json::object()).value();
  // An absent version reads as 1 and stays 1 in memory; only writing turns it into 2, as checked
  // below.
  EXPECT_EQ(empty.version, 1u);
  EXPECT_EQ(workspace_from_json(json::array()).value(), empty);
  EXPECT_EQ(workspace_to_json(empty)["version"], 2);
  EXPECT_EQ(workspace_to_json(empty).dump(),
            R"({"hidden":[],"layout":{"floating":[],"root":null},"locked":false,"saved":null,"version":2})");

  // What the docking model wrote comes back unchanged.
  json dock = json::parse(R"({"version": 2, "locked": true,
      "layout": {"root": {"Tabs": {"panels": ["canvas"], "active": 0}}, "floating": [{"id": 3, "panels": ["properties"], "active": 0, "rect": [1, 2, 3, 4]}]},
      "hidden": [["layers", {"placement": {"Edge": "Left"}}]], "saved": null})");
  Workspace w = workspace_from_json(dock).value();
  // This holds as an exact comparison because `dock` already says version 2; a version 1 input
  // would come back with a different number.
  EXPECT_EQ(workspace_to_json(w), dock);
  EXPECT_TRUE(check_workspace(w));
  // The check reads the layout as the docking model does.
  Workspace unknown = w;
  // The name is changed in the record after reading, so the error comes from `check_workspace`.
  // Element [0][0] is the panel name of the first [panel, location] pair.
  unknown.hidden.get()[0][0] = "blocks";
  EXPECT_EQ(check_workspace(unknown).error(),
            "unknown variant `blocks`, expected one of `canvas`, `toolSets`, `razivOduz`, `layers`, `properties`, "
            "`externalReferences`, `assistant`");
  Workspace no_view = w;
  // "canvas" is the only panel in the main tree, so replacing it leaves that tree without the
  // document view.
  no_view.layout.get()["root"]["Tabs"]["panels"][0] = "layers";
  EXPECT_EQ(check_workspace(no_view).error(), "The panel layout must contain its document view");
  EXPECT_TRUE(check_workspace(default_workspace_for_kind(WorkspaceKind::Ribbon)));
  EXPECT_TRUE(check_ui_state(default_ui_state()));
  // `w` passed the check above with version 2, so the version alone causes this refusal.
  w.version = 3;
  EXPECT_EQ(check_workspace(w).error(), "docking data was saved by a newer version");

  EXPECT_EQ(arrangement_from_json(json::object()).value(), default_arrangement(WorkspaceKind::Toolsets));
  // Two of six positions are given: the docking and `show_toolsets`. `show_palettes`, the third,
  // keeps its default of true.
  Arrangement two = arrangement_from_json(json::array({dock, false})).value();
  EXPECT_EQ(two.docking, workspace_from_json(dock).value());
  EXPECT_FALSE(two.show_toolsets);
  EXPECT_TRUE(two.show_palettes);
  // Seven elements against six members. The 1s are not booleans either, yet the length is what
  // gets reported.
  EXPECT_EQ(arrangement_from_json(json::array({json::object(), 1, 1, 1, 1, 1, 1})).error(),
            "invalid length 7, expected fewer elements in array");
  EXPECT_EQ(arrangement_to_json(std::nullopt), nullptr);
  std::vector<std::string> keys;
  const json arrangement = arrangement_to_json(default_arrangement(WorkspaceKind::Toolsets));
  for (auto it = arrangement.begin(); it != arrangement.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"docking", "inWindowMenu", "showPalettes", "showRibbon", "showToolbar",
                                            "showToolsets"}));

  // The integer 2 is accepted for a floating point member, and the zoom speed that was not given
  // stays at 1.6.
  SpaceMouseSettings m = spacemouse_settings_from_json(json::parse(R"({"panSpeed": 2})")).value();
  EXPECT_EQ(m.pan_speed, 2.0);
  EXPECT_EQ(m.zoom_speed, 1.6);
  EXPECT_FALSE(spacemouse_settings_from_json(json::parse("[false]")).value().enabled);
}

// Reading and checking are separate steps: reading settles types and lengths, while the range of
// the speeds is tested only by the checked form.
TEST(UiStateTest, SpaceMouseSettingsReadAndChecked) {
  EXPECT_EQ(spacemouse_settings_from_json(json::object()), SpaceMouseSettings{});
  for (auto [text, error] : std::initializer_list<std::pair<const char*, const char*>>{
           {R"({"enabled": 1})", "invalid type: integer `1`, expected a boolean"},
           {"true", "invalid type: boolean `true`, expected struct Settings"},
           {"[true, 1, 1, true, 5]", "invalid length 5, expected fewer elements in array"}})
    EXPECT_EQ(spacemouse_settings_from_json(json::parse(text)).error(), error) << text;

  const auto pan = checked_spacemouse_settings(json::parse(R"({"panSpeed": 2})"));
  ASSERT_TRUE(pan.has_value());
  EXPECT_EQ(*pan, (SpaceMouseSettings{true, 2.0, 1.6, false}));
  const std::string sensitivity = "3D mouse sensitivity must be between 0.1 and 3.0";
  // A zoom speed of 5 reads without error; the next line shows the same text refused by the range
  // check.
  ASSERT_TRUE(spacemouse_settings_from_json(json::parse(R"({"zoomSpeed": 5})")).has_value());
  EXPECT_EQ(checked_spacemouse_settings(json::parse(R"({"zoomSpeed": 5})")).error(), sensitivity);
  EXPECT_EQ(checked_spacemouse_settings(json::parse(R"({"panSpeed": 0.05})")).error(), sensitivity);
  EXPECT_EQ(checked_spacemouse_settings(json::parse(R"({"panSpeed": "fast"})")).error(),
            "invalid type: string \"fast\", expected f64");
  // Both ends of the range are allowed, 0.1 for panning and 3.0 for zooming.
  EXPECT_TRUE(checked_spacemouse_settings(json::parse(R"([false, 0.1, 3.0, true])")).has_value());
}

TEST(UiStateTest, EnumAndSplitReaders) {
  struct Case {
    const char* json;
    const char* expect;
  } cases[] = {
      {R"("pt-BR")", "ok"},
      {R"({"en": null})", "ok"},
      {R"("PT-BR")", "unknown variant `PT-BR`"},
      {R"({"en": 1})", "invalid type: integer `1`, expected unit"},
      {"{}", "invalid value: map, expected map with a single key"},
      {R"({"en": null, "de": null})", "invalid value: map, expected map with a single key"},
      {"true", "invalid type: boolean `true`, expected string or map"},
  };
  for (const Case& c : cases) {
    auto r = preference_from_json(json::parse(c.json));
    // A failure is matched by its beginning, so the table can leave out the long list of expected
    // names. A row that expects "ok" but fails still fails here, since no error text starts with
    // "ok".
    EXPECT_TRUE(r ? std::string(c.expect) == "ok" : r.error().starts_with(c.expect)) << c.json << " " << (r ? "" : r.error());
  }
  EXPECT_EQ(preference_from_json(json::parse(R"({"en": null})")).value(), InterfaceLanguage::En);

  // The single-key map form works for the other enumerations too, and the two lines below show
  // that their names are case-sensitive as well.
  EXPECT_EQ(workspace_kind_from_json(json::parse(R"({"toolsets": null})")).value(), WorkspaceKind::Toolsets);
  EXPECT_FALSE(animation_pref_from_json(json::parse(R"("Off")")));
  EXPECT_FALSE(save_format_from_json(json::parse(R"("DWG")")));
}

TEST(UiStateTest, SwitchingKindsKeepsEachArrangement) {
  UiState s = default_ui_state();
  // A value away from the default makes the kept arrangement recognisable: true after switching
  // back would mean the default had been installed instead.
  s.show_palettes = false;  // the user's tool-sets arrangement
  switch_workspace(s, WorkspaceKind::Ribbon);
  EXPECT_EQ(s.workspace, WorkspaceKind::Ribbon);
  EXPECT_TRUE(s.show_ribbon);
  EXPECT_FALSE(s.show_toolsets);
  // The stored arrangement must be known to exist before the next line reaches into it.
  ASSERT_TRUE(s.other_workspace);
  EXPECT_FALSE(s.other_workspace->show_palettes);
  s.ribbon_minimized = true;
  switch_workspace(s, WorkspaceKind::Toolsets);
  EXPECT_FALSE(s.show_palettes);
  EXPECT_TRUE(s.show_toolsets);
  EXPECT_TRUE(s.other_workspace->show_ribbon);
  // Asking for the kind already in use must leave the whole record alone, the other arrangement
  // included.
  const UiState before = s;
  switch_workspace(s, WorkspaceKind::Toolsets);
  EXPECT_EQ(s, before);

  // A stored arrangement from a newer version is not installed.
  s.other_workspace->docking.version = 3;
  switch_workspace(s, WorkspaceKind::Ribbon);
  // Version 3 fails the workspace check, so the ribbon kind comes up with its default dock instead
  // of the stored one.
  EXPECT_EQ(s.docking, default_workspace_for_kind(WorkspaceKind::Ribbon));
}

TEST(UiStateTest, RemoteChangeMergesChecksAndInstalls) {
  UiState s = default_ui_state();
  auto r = ui_set(s, json{{"showStatusBar", false}});
  ASSERT_TRUE(r) << r.error();
  UiState expected = default_ui_state();
  expected.show_status_bar = false;
  // Compared in written form, because the record was read back from JSON and its dock version may
  // differ in memory from the one in a fresh default.
  EXPECT_EQ(ui_state_to_json(s), ui_state_to_json(expected));
  EXPECT_EQ(*r, ui_state_to_json(s));

  // "Layout" is accepted although the refusal text below lists only the other eight tabs.
  EXPECT_TRUE(ui_set(s, json{{"ribbonTab", "Layout"}}));
  EXPECT_TRUE(ui_set(s, json{{"toolsetTab", "Other"}}));  // accepted here, refused by the workspace file
  // Taken after the two accepted changes, so the comparison below proves that the refusals kept
  // those as well.
  const UiState kept = s;
  EXPECT_EQ(ui_set(s, json{{"ribbonTab", "Nope"}}).error(),
            "ribbonTab must be one of Home, Insert, Annotate, Parametric, View, Manage, Output, Survey");
  // `showToolbar` is valid on its own, but the bad theme refuses the change as a whole and neither
  // member is installed. The 24 characters compared end just before the list of names.
  EXPECT_EQ(ui_set(s, json{{"theme", "Dark"}, {"showToolbar", false}}).error().substr(0, 24), "unknown variant `Dark`, ");
  EXPECT_EQ(s, kept);

  // Asking for the other kind switches with the arrangements kept.
  ASSERT_TRUE(ui_set(s, json{{"workspace", "ribbon"}}));
  EXPECT_EQ(s.workspace, WorkspaceKind::Ribbon);
  // Only `workspace` was sent, so the visible ribbon comes from the switch and not from the
  // parameters.
  EXPECT_TRUE(s.show_ribbon);
  ASSERT_TRUE(s.other_workspace);
  EXPECT_TRUE(s.other_workspace->show_toolsets);
}

}  // namespace
}  // namespace quodra::ui
