/*
 * Drives the interface's command handler through the shell's dispatcher and checks three things:
 * the kind of result, the answer or error text, and the settings left behind. A small harness
 * wires a real application state to settings it owns, so a command changes data that the test can
 * read directly. Most tests send an id with parameters, then compare the stored settings, the
 * docking workspace or the session history with what is wanted. Null parameters stand for a word
 * typed alone, while an object, even an empty one, counts as arguments and can send the same word
 * on to the engine. Check marks and Reset Palettes are also tested by direct calls on the
 * settings.
 */
#include "ui/frame/interface_commands.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dock/dock_helpers.h"
#include "dock/workspace_json.h"
#include "engine/cmd/plot/plot_test_support.h"
#include "engine/files/plot_style_folder.h"
#include "engine/session/alias_file.h"
#include "engine/session/operations.h"
#include "ui/cmdline/command_line.h"
#include "ui/settings/desktop_settings.h"
#include "ui/settings/dock_actions.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {
using Json = nlohmann::json;

namespace {

using K = UiCommandResult::Kind;

// Owns everything a command can touch. The two callbacks capture `this`, so a Handler has to stay
// where it was built: a moved one would leave them pointing at the old object.
struct Handler {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  DesktopSettings settings;
  InterfaceCommandState state;
  std::vector<std::string> opened;
  Handler() {
    settings.ui = default_ui_state();
    // Exactly one entry, so that "ui.recent.0" finds a file and "ui.recent.1" is the first index
    // past the end.
    settings.ui.recent_files = {"/d/newest.dxf"};
    // The dispatcher reaches `interface_command` through this hook, with the settings and state of
    // this Handler. Without it the ids under test would have no settings to act on.
    app->services.ui_command = [this](AppState& a, std::string_view id, const base::JsonValue& p) {
      return interface_command(a, settings, state, id, p);
    };
    // Records the path instead of opening it, so the file need not exist and a test can check what
    // would have been opened.
    app->services.open_path = [this](AppState&, const std::string& path) { opened.push_back(path); };
  }
  // The empty check comes first because `back()` on an empty vector is undefined; with no history
  // the result is an empty string.
  std::string last_line() const { return app->session.history.empty() ? "" : app->session.history.back(); }
};

// Opening the Plot Style Manager by its word reads the plot styles folder again, so a
// table copied in since the last look is listed.
TEST(InterfaceCommands, StylesManagerReadsThePlotStylesFolderAgain) {
  engine::testing::PlotSettingsFolder folder;
  const std::filesystem::path styles = folder.dir.path / "plotstyles";
  std::filesystem::create_directories(styles);
  // The listing is cached for the whole process, so one left by an earlier test has to go before
  // the folder is first read.
  engine::clear_plot_style_cache();
  // This call also matters for its effect: it fills the cache with the empty listing that the
  // later steps rely on.
  EXPECT_TRUE(engine::plot_style_file_names().empty());
  // The stream is a temporary, closed at the end of this statement, so the file is complete on
  // disk before the next listing.
  std::ofstream(styles / "added.ctb") << "x";
  EXPECT_TRUE(engine::plot_style_file_names().empty()) << "the listing is cached";
  Handler h;
  // Calls the hook directly, without the dispatcher, so the result is the handler's own.
  const UiCommandResult opened = h.app->services.ui_command(*h.app, "stylesmanager", base::JsonValue(nullptr));
  EXPECT_EQ(opened.kind, K::Done);
  // The cache is not cleared here by the test. The new name can show up only because the command
  // dropped or refreshed the old listing.
  EXPECT_EQ(engine::plot_style_file_names(), (std::vector<std::string>{"added.ctb"}));
}

TEST(InterfaceCommands, SettingsIds) {
  // One command sent to a fresh Handler, with what it should return and leave behind.
  struct Case {
    const char* id;
    Json params;
    // Decides how `answer` is read. For NotHandled the answer is not compared at all, so those
    // rows leave it null.
    K kind;
    Json answer;  // the Done value, or the Error text
    // Extra check on the state after the command; a null one is skipped.
    std::function<bool(const Handler&)> holds;
  };
  // Turns a check on the interface settings into one on the whole Handler, so rows that look at
  // nothing else stay short. It captures `f` by value because the returned check outlives this
  // call.
  const auto ui = [](std::function<bool(const UiState&)> f) {
    return [f](const Handler& h) { return f(h.settings.ui); };
  };
  // For rejected recent-file ids: the list still has its one entry and no path was passed on for
  // opening.
  const auto unchanged = [](const Handler& h) { return h.settings.ui.recent_files.size() == 1 && h.opened.empty(); };
  // Rows do not build on each other, so a row that expects an unchanged setting is really checking
  // the default, such as the forest theme after "blue" is refused. An index that parses but has no
  // entry fails with a message, while text that is no valid index ("-1", "+", twenty digits) is
  // not handled. Versions 2013, "R2013" and "AC1027" all give "2013". An empty object asks
  // "ui.theme" for its current value, yet for "ptype" it already counts as arguments.
  const Case cases[] = {
      {"ui.recent.0", nullptr, K::Done, nullptr, [](const Handler& h) { return h.opened == std::vector<std::string>{"/d/newest.dxf"}; }},
      {"ui.recent.+0", nullptr, K::Done, nullptr, [](const Handler& h) { return h.opened.size() == 1; }},
      {"ui.recent.1", nullptr, K::Failed, "no recent file 1", unchanged},
      {"ui.recent.-1", nullptr, K::NotHandled, nullptr, unchanged},
      {"ui.recent.+", nullptr, K::NotHandled, nullptr, unchanged},
      {"ui.recent.99999999999999999999", nullptr, K::NotHandled, nullptr, unchanged},
      {"ui.recent.clear", nullptr, K::Done, nullptr, ui([](const UiState& s) { return s.recent_files.empty(); })},
      // No drawing: no sheet to preview, so the word goes on to the engine.
      {"pre", nullptr, K::NotHandled, nullptr, ui([](const UiState& s) { return !s.dialog; })},
      {"ui.theme", {{"theme", "FOREST"}}, K::Done, {{"theme", "forest"}, {"shown", "forest"}}, nullptr},
      {"ui.theme", {{"theme", "Dark"}}, K::Done, {{"theme", "dark"}, {"shown", "dark"}},
       ui([](const UiState& s) { return s.theme == Theme::Dark; })},
      {"ui.theme", {{"theme", "blue"}}, K::Failed, "unknown theme \"blue\" (system, forest, light or dark)",
       ui([](const UiState& s) { return s.theme == Theme::Forest; })},
      {"ui.theme", Json::object(), K::Done, {{"theme", "forest"}, {"shown", "forest"}}, nullptr},
      {"ui.theme.system", nullptr, K::Done, {{"theme", "system"}, {"shown", "forest"}}, nullptr},
      {"ui.animations", {{"animations", " OFF "}}, K::Done, {{"animations", "off"}, {"shown", false}},
       ui([](const UiState& s) { return s.animations == AnimationPref::Off; })},
      {"ui.animations", {{"animations", "sometimes"}}, K::Failed,
       "unknown animations choice \"sometimes\" (system, on or off)", nullptr},
      {"ui.animations.system", nullptr, K::Done, {{"animations", "system"}, {"shown", true}}, nullptr},
      {"ui.animations", Json::object(), K::Done, {{"animations", "system"}, {"shown", true}}, nullptr},
      {"ui.saveformat", {{"format", "DXF"}}, K::Done, {{"saveFormat", "dxf"}},
       [](const Handler& h) { return h.last_line() == "Save As will suggest DXF"; }},
      {"ui.saveformat", {{"format", "pdf"}}, K::Failed, "unknown save format \"pdf\" (dxf or dwg)", nullptr},
      {"ui.saveformat", nullptr, K::Done, {{"saveFormat", "dwg"}}, nullptr},
      {"ui.saveversion", {{"version", 2013}}, K::Done, {{"saveVersion", "2013"}},
       [](const Handler& h) { return h.last_line() == "New drawings will be saved as version 2013"; }},
      {"ui.saveversion", {{"version", "R2013"}}, K::Done, {{"saveVersion", "2013"}}, nullptr},
      {"ui.saveversion", {{"version", "AC1027"}}, K::Done, {{"saveVersion", "2013"}}, nullptr},
      {"ui.saveversion.2004", nullptr, K::Done, {{"saveVersion", "2004"}}, nullptr},
      {"ui.saveversion", {{"version", 2015}}, K::Failed,
       "unknown version \"2015\" (2000, 2004, 2007, 2010, 2013 or 2018)",
       ui([](const UiState& s) { return s.save_version == "2018"; })},
      {"ui.saveversion", Json::object(), K::Done, {{"saveVersion", "2018"}}, nullptr},
      {"ui.language", {{"lang", "de"}}, K::Done, {{"interfaceLanguage", "de"}, {"shown", "de"}},
       ui([](const UiState& s) { return s.interface_language == InterfaceLanguage::De; })},
      {"ui.language", {{"lang", "ZH"}}, K::Failed,
       "language must be auto, en, el, uk, pt-BR, de, es, cs, ru, fr, zh, it, ko, sv, ar, hu, tr, ms, bs or vi",
       ui([](const UiState& s) { return s.interface_language == InterfaceLanguage::Auto; })},
      {"ui.toggle.palettes", nullptr, K::Done, nullptr, ui([](const UiState& s) { return !s.show_palettes; })},
      {"ui.toggle.toolbar", {{"on", true}}, K::Done, nullptr, ui([](const UiState& s) { return s.show_toolbar; })},
      {"ui.toggle.systemcursor", nullptr, K::Done, nullptr, ui([](const UiState& s) { return s.system_cursor; })},
      {"ui.hidepalettes", nullptr, K::Done, nullptr,
       ui([](const UiState& s) { return !s.show_palettes && !s.show_toolsets; })},
      {"ui.start", nullptr, K::Done, nullptr, ui([](const UiState& s) { return s.start_tab; })},
      {"ui.dialog.layers", nullptr, K::Done, nullptr, ui([](const UiState& s) { return s.dialog == "layers"; })},
      {"ui.dialog.nosuch", nullptr, K::Failed, "The nosuch dialog is not available yet.",
       ui([](const UiState& s) { return !s.dialog; })},
      // The manager words open their pages; with arguments they are the catalog's commands.
      {"lt", nullptr, K::Done, nullptr, ui([](const UiState& s) { return s.dialog == "linetype"; })},
      {"ddptype", nullptr, K::Done, nullptr, ui([](const UiState& s) { return s.dialog == "ptype"; })},
      {"linetype", {{"current", "Dashed"}}, K::NotHandled, nullptr, ui([](const UiState& s) { return !s.dialog; })},
      {"ptype", Json::object(), K::NotHandled, nullptr, ui([](const UiState& s) { return !s.dialog; })},
      {"parametersclose", nullptr, K::Done, nullptr, ui([](const UiState& s) { return !s.dialog; })},
      {"ui.dialog.qselect", nullptr, K::Done, nullptr, ui([](const UiState& s) { return s.dialog == "qselect"; })},
      {"qselect", nullptr, K::Done, nullptr, ui([](const UiState& s) { return s.dialog == "qselect"; })},
      {"qs", nullptr, K::Done, nullptr, ui([](const UiState& s) { return s.dialog == "qselect"; })},
      {"qselect", {{"type", "Line"}}, K::NotHandled, nullptr, ui([](const UiState& s) { return !s.dialog; })},
      {"ui.theme.purple", nullptr, K::NotHandled, nullptr, nullptr},
      // The menu's choice ids are matched as spelt: another case or blanks go to the engine.
      {"ui.theme.Dark", nullptr, K::NotHandled, nullptr, ui([](const UiState& s) { return s.theme == Theme::Forest; })},
      {"ui.theme. dark", nullptr, K::NotHandled, nullptr, ui([](const UiState& s) { return s.theme == Theme::Forest; })},
      {"ui.animations.OFF", nullptr, K::NotHandled, nullptr,
       ui([](const UiState& s) { return s.animations == AnimationPref::System; })},
      {"ui.animations.off", nullptr, K::Done, {{"animations", "off"}, {"shown", false}},
       [](const Handler& h) { return h.last_line() == "Animation effects are off"; }},
      {"UI.THEME", nullptr, K::NotHandled, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // A new Handler for each row keeps one row's settings, dialog and history out of the next.
    Handler h;
    const UiCommandResult a = handle_ui_command(*h.app, c.id, c.params);
    // The id and parameters are added to the message because all rows fail at this same line.
    EXPECT_EQ(a.kind, c.kind) << c.id << c.params;
    if (c.kind == K::Done) {
      EXPECT_EQ(a.value.get(), c.answer) << c.id << c.params;
    }
    if (c.kind == K::Failed) {
      // The expected answer of a Failed row has to be a JSON string; `get` throws for any other
      // type.
      EXPECT_EQ(a.error, c.answer.get<std::string>()) << c.id;
    }
    // Calling an empty `std::function` throws, hence the test before the call.
    if (c.holds) {
      EXPECT_TRUE(c.holds(h)) << c.id << c.params;
    }
  }
}

// PARAMETERSCLOSE typed alone closes the Parameters Manager and leaves any other
// dialog open; with arguments it is the engine's.
TEST(InterfaceCommands, ParametersCloseClosesOnlyTheParametersManager) {
  // The first dialog is the one the command closes; the second shows that a different dialog
  // survives.
  for (const char* open : {"parameters", "layers"}) {
    Handler h;
    h.settings.ui.dialog = open;
    // The result is Done in both rounds, even when there was nothing to close, so the word does
    // not go on to the engine.
    EXPECT_EQ(handle_ui_command(*h.app, "parametersclose", Json(nullptr)).kind, K::Done) << open;
    // The `string_view` makes this compare text; two `const char*` would be compared by address.
    // It expects no dialog for "parameters" and still "layers" for "layers".
    EXPECT_EQ(h.settings.ui.dialog, std::string_view(open) == "parameters" ? std::nullopt : std::optional<std::string>(open));
    // The object has no keys but is not null, and that alone makes the command count as having
    // arguments.
    EXPECT_EQ(handle_ui_command(*h.app, "parametersclose", Json::object()).kind, K::NotHandled) << open;
  }
}

TEST(InterfaceCommands, TheQuickCalculatorFloatsBesideTheCanvasTheFirstTime) {
  // Finds the window that floats with this panel and nothing else in it, and returns its
  // rectangle. A closed or docked panel, or one sharing its window with others, gives nullopt.
  const auto floating_rect = [](const UiState& ui) -> std::optional<dock::DockRect> {
    // The settings hold the workspace in another form, so it goes through JSON to reach the dock's
    // own types.
    auto w = dock::dock_workspace_from_json(workspace_to_json(ui.docking));
    for (const dock::DockWindow& win : w->layout.floating)
      if (dock::tree_panels(win.root) == std::vector<dock::Panel>{dock::Panel::razivOduz}) return win.rect;
    return std::nullopt;
  };
  struct Case {
    std::optional<std::array<float, 4>> canvas;
    dock::DockRect want;
  };
  // The numbers fit a canvas given as left, top, width and height. The window is 300 wide, 16 in
  // from the right edge and 24 below the top: for the first row 0 + 1200 - 300 - 16 = 884 and 40 +
  // 24 = 64. Its height is the canvas height less 40, held between 200 and 560: 700 gives 660 and
  // so 560, 300 gives 260, and 200 gives 160 and so 200.
  const Case cases[] = {
      {std::array<float, 4>{0, 40, 1200, 700}, {884, 64, 300, 560}},
      {std::array<float, 4>{100, 80, 800, 300}, {584, 104, 300, 260}},
      {std::array<float, 4>{0, 80, 600, 200}, {284, 104, 300, 200}},  // never shorter than 200
      {std::nullopt, {904, 104, 300, 560}},                            // before the canvas is laid out
  };
  for (const Case& c : cases) {
    Handler h;
    // Stands in for the laid-out canvas, which no frame has drawn here; nullopt plays the case
    // before the first layout.
    h.app->control.canvas_rect = [&c] { return c.canvas; };
    ASSERT_EQ(handle_ui_command(*h.app, "qc", base::JsonValue()).kind, K::Done);
    EXPECT_EQ(floating_rect(h.settings.ui), c.want);
  }
  // Once it has a place it opens there, even after it was closed and the canvas moved.
  Handler h;
  // Captured by reference below, so assigning to it later moves the canvas the command sees.
  std::array<float, 4> canvas{0, 40, 1200, 700};
  h.app->control.canvas_rect = [&canvas] { return std::optional(canvas); };
  (void)handle_ui_command(*h.app, "ui.toggle.razivoduz", base::JsonValue());
  const dock::DockRect moved{50, 60, 300, 400};
  // The action takes edges, not a size: x 50 with width 300 and y 60 with height 400 are sent as
  // 50, 60, 350, 460.
  ASSERT_TRUE(apply_dock_action(h.settings.ui, false,
                                Json{{"operation", "moveFloating"}, {"panel", "razivOduz"},
                                     {"rect", {moved.x, moved.y, moved.x + moved.width, moved.y + moved.height}}}));
  (void)handle_ui_command(*h.app, "ui.toggle.razivoduz", base::JsonValue());
  // The panel was open, so this second toggle closed it and no floating window is left.
  EXPECT_EQ(floating_rect(h.settings.ui), std::nullopt);
  // A first-time placement on this canvas would be 884, 64, 300, 560, which differs from `moved`,
  // so the next check can tell a remembered place from a newly computed one.
  canvas = {300, 40, 900, 700};
  (void)handle_ui_command(*h.app, "ui.toggle.razivoduz", base::JsonValue());
  EXPECT_EQ(floating_rect(h.settings.ui), moved);
}

TEST(InterfaceCommands, PanelsOpenInTheDockAndShowTheirCheckMarks) {
  Handler h;
  // A reference, not a copy, so each check below sees what the latest command did.
  const UiState& ui = h.settings.ui;
  // The layers and properties palettes closed.
  (void)apply_dock_action(h.settings.ui, false, Json{{"operation", "close"}, {"panel", "layers"}});
  (void)apply_dock_action(h.settings.ui, false, Json{{"operation", "close"}, {"panel", "properties"}});
  // Makes sure the palette starts closed; otherwise the check after the command would prove
  // nothing.
  ASSERT_EQ(interface_checked_state(ui, "ui.panel.layers"), false);
  EXPECT_EQ(handle_ui_command(*h.app, "ui.panel.layers", base::JsonValue()).kind, K::Done);
  EXPECT_EQ(interface_checked_state(ui, "ui.panel.layers"), true);
  // A classic word opens its panel only when typed alone; with arguments the engine has it.
  EXPECT_EQ(handle_ui_command(*h.app, "pr", Json{{"handle", "1F"}}).kind, K::NotHandled);
  // The command with arguments must also leave the panel closed, not just report NotHandled.
  EXPECT_EQ(interface_checked_state(ui, "ui.panel.properties"), false);
  EXPECT_EQ(handle_ui_command(*h.app, "pr", base::JsonValue()).kind, K::Done);
  EXPECT_EQ(interface_checked_state(ui, "ui.panel.properties"), true);
  // Read first so the toggles are tested without assuming whether the panel starts open.
  // Dereferencing relies on this id having a check mark.
  const bool razivoduz = *interface_checked_state(ui, "ui.toggle.razivoduz");
  (void)handle_ui_command(*h.app, "ui.toggle.razivoduz", base::JsonValue());
  EXPECT_EQ(interface_checked_state(ui, "ui.toggle.razivoduz"), !razivoduz);
  (void)handle_ui_command(*h.app, "ui.toggle.razivoduz", base::JsonValue());
  EXPECT_EQ(interface_checked_state(ui, "ui.toggle.razivoduz"), razivoduz);
  // The layout goes back to the default of the workspace in use.
  switch_workspace(h.settings.ui, WorkspaceKind::Ribbon);
  (void)handle_ui_command(*h.app, "ui.panel.layers", base::JsonValue());
  // The panel opened is the one the next frame of the dock brings forward.
  EXPECT_EQ(h.app->panel_to_reveal, dock::Panel::layers);
  const UiCommandResult reset = handle_ui_command(*h.app, "ui.dock.reset", base::JsonValue());
  // Compared with the Ribbon default because that kind was switched to above; a reset that ignored
  // the workspace kind would install the wrong arrangement.
  EXPECT_EQ(ui.docking, default_workspace_for_kind(WorkspaceKind::Ribbon));
  // Its answer is the arrangement installed.
  EXPECT_EQ(reset.value.get(), (Json{{"docking", workspace_to_json(ui.docking)}}));
  EXPECT_FALSE(ui.show_palettes);
  // The stored settings' check marks; ids they do not show have none.
  h.settings.ui.theme = Theme::Dark;
  h.settings.ui.save_version = "2010";
  EXPECT_EQ(interface_checked_state(ui, "ui.theme.dark"), true);
  EXPECT_EQ(interface_checked_state(ui, "ui.theme.light"), false);
  // This and the save format were not set here, so they show the defaults, system and dwg.
  EXPECT_EQ(interface_checked_state(ui, "ui.animations.system"), true);
  EXPECT_EQ(interface_checked_state(ui, "ui.saveformat.dwg"), true);
  EXPECT_EQ(interface_checked_state(ui, "ui.saveversion.2010"), true);
  EXPECT_EQ(interface_checked_state(ui, "ui.saveversion.2018"), false);
  // Nullopt means the entry has no check mark at all, unlike false, which is an unchecked one. The
  // bare id names no choice, and choices are matched by exact case.
  EXPECT_EQ(interface_checked_state(ui, "ui.theme"), std::nullopt);
  EXPECT_EQ(interface_checked_state(ui, "ui.theme.Dark"), std::nullopt);
  EXPECT_EQ(interface_checked_state(ui, "line"), std::nullopt);
}

// The assistant opens where it was; a docked one that was nowhere open is held at 320
// points beside the canvas, whichever kind of leaf holds it, and one that was open keeps
// the width the user gave it. The answer is the workspace the dock operation left.
TEST(InterfaceCommands, TheAssistantReopensBesideTheCanvasAt320Points) {
  // Doubled braces are how fmt writes a literal brace; the single pair takes the panel name.
  auto tabs = [](const char* panel) { return fmt::format(R"({{"Tabs": {{"panels": ["{}"], "active": 0}}}})", panel); };
  // Builds a workspace with two parts side by side, the second fixed at 196 points. That width
  // differs from 320, so a changed size is easy to tell from a kept one.
  auto split_of = [](const std::string& first, const std::string& second) {
    return Json::parse(fmt::format(R"({{"version": 2, "locked": false, "layout": {{"root": {{"Split": {{"axis": "Horizontal",
        "size": {{"FixedSecond": 196.0}}, "first": {}, "second": {}}}}}, "floating": []}}, "hidden": [], "saved": null}})",
                                   first, second));
  };
  // The same split with a plain tab group on both sides.
  auto split_with = [&](const char* first, const char* second) { return split_of(tabs(first), tabs(second)); };
  // The column's own width of 300 is separate from the split's 196; the test reads only the split.
  const std::string side_dock = R"({"Dock": {"side": "End", "columns": [{"groups": [{"panels": ["assistant"], "active": 0,
      "minimized": false, "height": null}], "width": 300.0, "iconic": false, "iconic_width": null}]}})";
  // The assistant shares this stack with another panel, so closing it does not empty that part of
  // the split.
  const std::string stack = R"({"Stack": {"entries": [{"panel": "externalReferences", "open": true, "height": null},
      {"panel": "assistant", "open": true, "height": null}]}})";
  // Works only while the root is still a split. The `auto` return type copies the value out, which
  // is needed because the JSON it is read from is a temporary.
  auto split_size = [](const UiState& ui) { return workspace_to_json(ui.docking)["layout"]["root"]["Split"]["size"]; };
  struct Case {
    const char* name;
    Json layout;
    bool close_first;
    Json size;
  };
  // The stored size belongs to the second part. Reopening there sets it to 320, but when the
  // assistant is the first part the 196 is the canvas's width and stays. A panel that was never
  // closed also keeps its 196.
  const Case cases[] = {
      {"already docked", split_with("canvas", "assistant"), false, Json{{"FixedSecond", 196.0}}},
      {"closed, second part", split_with("canvas", "assistant"), true, Json{{"FixedSecond", 320.0}}},
      {"closed, first part", split_with("assistant", "canvas"), true, Json{{"FixedSecond", 196.0}}},
      {"closed, side dock", split_of(tabs("canvas"), side_dock), true, Json{{"FixedSecond", 320.0}}},
      {"closed, stack", split_of(tabs("canvas"), stack), true, Json{{"FixedSecond", 320.0}}},
  };
  auto bare = [](Handler& h) { h.settings.ui.show_toolsets = h.settings.ui.show_palettes = false; };
  for (const Case& c : cases) {
    Handler h;
    bare(h);
    // `value()` throws if the hand-written layout does not parse, so a bad fixture cannot pass
    // unnoticed.
    h.settings.ui.docking = workspace_from_json(c.layout).value();
    if (c.close_first) {
      ASSERT_TRUE(apply_dock_action(h.settings.ui, false, Json{{"operation", "close"}, {"panel", "assistant"}})) << c.name;
    }
    const UiCommandResult a = handle_ui_command(*h.app, "ui.panel.assistant", base::JsonValue());
    EXPECT_EQ(a.kind, K::Done) << c.name;
    // Compared after the command has run, so the answer has to describe the settings as they are
    // now, including the new width.
    EXPECT_EQ(a.value.get(), dock_action_answer(h.settings.ui)) << c.name;
    EXPECT_EQ(interface_checked_state(h.settings.ui, "ui.panel.assistant"), true) << c.name;
    EXPECT_EQ(split_size(h.settings.ui), c.size) << c.name;
  }
  // A floating assistant stays where it floats: it is neither docked in nor moved.
  Handler h;
  bare(h);
  // Neither side of the split holds the assistant, so the floating window added next is its only
  // place.
  Json floating = split_with("canvas", "externalReferences");
  floating["layout"]["floating"] = Json::parse(R"([{"id": 3, "panels": ["assistant"], "active": 0, "rect": [10, 10, 300, 400]}])");
  h.settings.ui.docking = workspace_from_json(floating).value();
  const Json before = workspace_to_json(h.settings.ui.docking);
  EXPECT_EQ(handle_ui_command(*h.app, "scrivel", base::JsonValue()).kind, K::Done);
  const Json after = workspace_to_json(h.settings.ui.docking);
  // An unchanged root shows that the panel was not docked in as well.
  EXPECT_EQ(after["layout"]["root"], before["layout"]["root"]);
  // Asserted before the indexing below, which needs a first window.
  ASSERT_EQ(after["layout"]["floating"].size(), 1u);
  // Panels and rectangle are compared on their own, not the whole window, so its other fields are
  // free to change.
  EXPECT_EQ(after["layout"]["floating"][0]["panels"], before["layout"]["floating"][0]["panels"]);
  EXPECT_EQ(after["layout"]["floating"][0]["rect"], before["layout"]["floating"][0]["rect"]);
}

// XREF opens its palette by any name the catalog resolves to it, the user's aliases as
// much as the built-in ones; an alias of an engine command still reaches the engine.
TEST(InterfaceCommands, EveryAliasOfXrefOpensTheExternalReferencesPalette) {
  // Aliases are shared by the process, not held by a Handler. The destructor loads an empty text
  // so that they are gone for later tests, even when an ASSERT leaves this one early.
  struct UserAliases {
    UserAliases() { engine::load_alias_text("xrp, *xref\nlnn, *line\n", std::nullopt); }
    ~UserAliases() { engine::load_alias_text("", std::nullopt); }
  } aliases;
  // The last name exists only through the user aliases loaded above; the others need no loading.
  for (const char* id : {"xref", "xr", "externalreferences", "xrp"}) {
    Handler h;
    (void)apply_dock_action(h.settings.ui, false, Json{{"operation", "close"}, {"panel", "externalReferences"}});
    // The check mark is asked by the command word itself, not by a "ui.panel" id.
    ASSERT_EQ(interface_checked_state(h.settings.ui, "xref"), false) << id;
    const UiCommandResult a = handle_ui_command(*h.app, id, base::JsonValue());
    EXPECT_EQ(a.kind, K::Done) << id;
    EXPECT_EQ(a.value.get(), dock_action_answer(h.settings.ui)) << id;
    EXPECT_EQ(interface_checked_state(h.settings.ui, "xref"), true) << id;
    EXPECT_EQ(h.app->panel_to_reveal, dock::Panel::externalReferences) << id;
  }
  Handler h;
  // The alias resolves to LINE, which has no palette, so a user alias alone is not enough to keep
  // a word from the engine.
  EXPECT_EQ(handle_ui_command(*h.app, "lnn", base::JsonValue()).kind, K::NotHandled);
  // With arguments XREF is the engine's listing and changes, not the palette.
  (void)apply_dock_action(h.settings.ui, false, Json{{"operation", "close"}, {"panel", "externalReferences"}});
  EXPECT_EQ(handle_ui_command(*h.app, "xrp", Json{{"option", "reload"}}).kind, K::NotHandled);
  EXPECT_EQ(interface_checked_state(h.settings.ui, "xref"), false);
}

TEST(InterfaceCommands, HistoryViewAndClearing) {
  Handler h;
  (void)handle_ui_command(*h.app, "textscr", base::JsonValue());
  // Sent twice to show that the word turns the history view on and does not toggle it: the second
  // answer is still on.
  const UiCommandResult again = handle_ui_command(*h.app, "textscr", base::JsonValue());
  EXPECT_EQ(again.value.get(), (Json{{"on", true}}));
  EXPECT_TRUE(command_line_state(*h.app).history_expanded);
  // Gives the history a line, so finding it empty afterwards proves that the command cleared it.
  engine::session_echo(h.app->session, "a line");
  (void)handle_ui_command(*h.app, "ui.cmdline.clear", base::JsonValue());
  EXPECT_TRUE(h.app->session.history.empty());
}

TEST(InterfaceCommands, ResetPalettesKeepsTheChoicesAndTheWorkspace) {
  UiState ui = default_ui_state();
  switch_workspace(ui, WorkspaceKind::Ribbon);
  // Taken after the switch and before the changes below, so it holds the untouched Ribbon
  // arrangement to compare with.
  const UiState ribbon_default = ui;
  ui.theme = Theme::Light;
  ui.save_version = "2007";
  ui.in_window_menu = true;
  ui.ribbon_tab = "View";
  ui.ribbon_minimized = true;
  ui.show_palettes = ui.show_toolsets = true;
  ui.history_lines = 9;
  ui.system_cursor = true;
  ui.recent_files = {"/d/a.dxf"};
  ui.dialog = "about";
  // Copied before the reset, since `reset_palettes` changes `ui` in place.
  const std::optional<Arrangement> other = ui.other_workspace;
  reset_palettes(ui);
  EXPECT_EQ(ui.workspace, WorkspaceKind::Ribbon);
  EXPECT_EQ(ui.other_workspace, other);
  EXPECT_EQ(ui.docking, ribbon_default.docking);
  // The palettes and toolsets were turned on above, so false here comes from the reset to the
  // Ribbon defaults.
  EXPECT_FALSE(ui.show_palettes);
  EXPECT_FALSE(ui.show_toolsets);
  EXPECT_TRUE(ui.show_ribbon);
  EXPECT_FALSE(ui.ribbon_minimized);
  // The tab is kept although the minimized state of the same ribbon is not.
  EXPECT_EQ(ui.ribbon_tab, "View");
  EXPECT_TRUE(ui.in_window_menu);
  EXPECT_EQ(ui.theme, Theme::Light);
  EXPECT_EQ(ui.save_version, "2007");
  // Compared with a fresh default, not a number, so the test still holds if the default changes.
  EXPECT_EQ(ui.history_lines, default_ui_state().history_lines);
  EXPECT_FALSE(ui.system_cursor);
  // The recent files are not among the kept choices: a reset empties the list and also closes an
  // open dialog.
  EXPECT_TRUE(ui.recent_files.empty());
  EXPECT_FALSE(ui.dialog);
}

}  // namespace
}  // namespace quodra::ui
