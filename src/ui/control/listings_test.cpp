/*
 * Tests the listings through the dispatcher, together with what lies around them: the recording of
 * observed controls, the placing of commands in the menus, switch commands and key names. The
 * fixture tests change the app state directly and then read the result through a call or a flag.
 * Menu placing and key names need no session and are tested by calling their functions.
 */
#include "ui/control/listings.h"

#include <cmath>

#include "ui/control/control_test_support.h"
#include "ui/control/key_names.h"
#include "ui/menus/menu_tree.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {
namespace {

using testing::ControlFixture;
using testing::Json;

TEST_F(ControlFixture, CommandListEndsWithTheInterfaceCommandsExceptForTheAssistant) {
  Json all = call("engine.commands")["result"];
  // Shows that catalog rows come first, and keeps the unsigned subtraction below from wrapping.
  ASSERT_GT(all.size(), UI_COMMANDS.size());
  const Json& last = all.back();
  EXPECT_EQ(last.dump(), R"({"enabled":true,"id":"menubar","label":"Menu Bar","menu":[],"shortcut":null,"ui":true})");
  // Index 52 counted from the first interface command, so a command inserted before that place in
  // UI_COMMANDS moves the row and breaks the check.
  const Json& history = all[all.size() - UI_COMMANDS.size() + 52];
  EXPECT_EQ(history["id"], "ui.toggle.history");
  EXPECT_EQ(history["menu"], Json::array({"Window", "Command History"}));
  EXPECT_EQ(history["shortcut"], "F2");

  Json assistant = call("engine.commands", Json::object(), true)["result"];
  for (const Json& entry : assistant) {
    // Only the interface's own commands carry "ui", so its absence shows that none were added for
    // the assistant.
    EXPECT_FALSE(entry.contains("ui"));
    EXPECT_EQ(engine::command_class(entry["id"].get<std::string>()), engine::CommandClass::Ordinary) << entry["id"];
  }

  // Without a drawing the drawing commands say why they cannot run.
  app->session.documents.clear();
  for (const Json& entry : call("engine.commands")["result"])
    if (entry["id"] == "line") {
      EXPECT_EQ(entry["enabled"], false);
      EXPECT_TRUE(entry["disabledReason"].is_string());
    }
}

TEST_F(ControlFixture, ObservedElementsAndTheirFilter) {
  ControlLinks& links = app->control;
  observe_control(links, {"Layer", 42, "button", 10, 20, 30, 12, true, true, std::nullopt});
  observe_control(links, {"Layers", 7, "tab", 0, 0, 50, 10, true, true, true});
  observe_control(links, {"empty", 8, "button", 0, 0, 0, 10});            // no area: not recorded
  observe_control(links, {"nan", 9, "button", NAN, 0, 4, 4});             // not finite: not recorded
  // The same control as the first one, now with left 11 instead of 10. It must not add a row, so
  // two controls remain from five calls.
  observe_control(links, {"Layer", 42, "button", 11, 20, 30, 12, true, true, std::nullopt});  // replaces
  ASSERT_EQ(links.observed.size(), 2u);

  // The label is matched whole, so "Layers" is left out. The id 42 appears as 2a with leading
  // zeros, and the left edge 11 comes from the later record.
  EXPECT_EQ(call("ui.elements", {{"label", "Layer"}})["result"].dump(),
            R"([{"enabled":true,"focused":false,"id":"000000000000002a","label":"Layer","rect":[11.0,20.0,30.0,)"
            R"(12.0],"role":"button","selected":null,"visible":true}])");
  struct Case {
    Json filter;
    std::optional<std::uint64_t> focused;
    std::size_t listed;
  };
  // Two controls are recorded, with ids 42 and 7. With 7 focused, true lists only that one and
  // false only the other; with no focus, false lists both. "yes" is not a boolean and an array has
  // no members, so neither filters anything.
  const Case cases[] = {
      {{{"label", 3}}, std::nullopt, 2},  // not a text: no filter
      {{{"role", "tab"}}, std::nullopt, 1},
      {{{"focused", true}}, std::nullopt, 0},
      {{{"focused", false}}, std::nullopt, 2},
      {{{"focused", true}}, 7, 1},
      {{{"focused", false}}, 7, 1},
      {{{"focused", "yes"}}, 7, 2},
      {Json::array(), std::nullopt, 2},
  };
  for (const Case& c : cases) {
    links.focused_id = c.focused;
    EXPECT_EQ(call("ui.elements", c.filter)["result"].size(), c.listed) << c.filter;
  }

  std::string long_label(600, 'x');
  observe_control(links, {long_label, 1, "text", 0, 0, 1, 1});
  // The label of 600 characters is cut to the limit, and the control is still recorded, as the
  // last one.
  EXPECT_EQ(links.observed.back().label.size(), kMaxObservedLabel);

  // A new frame drops the controls of the previous one and takes over the focused id it is given.
  start_observed_frame(links, 1);
  EXPECT_TRUE(links.observed.empty());
  EXPECT_EQ(links.focused_id, 1u);
}

TEST_F(ControlFixture, MenuTree) {
  Json menus = call("ui.menu.list")["result"];
  std::vector<std::string> labels;
  for (const Json& m : menus) labels.push_back(m["label"]);
  EXPECT_EQ(labels, (std::vector<std::string>{"File", "Edit", "View", "Insert", "Format", "Tools", "Draw", "Dimension",
                                              "Modify", "Survey", "Window", "Help"}));
  // Position 10 is Window and position 2 below is View, as the list of labels above establishes.
  const Json& window = menus[10]["children"];
  auto history = std::find_if(window.begin(), window.end(), [](const Json& n) { return n["command"] == "ui.toggle.history"; });
  ASSERT_NE(history, window.end());
  EXPECT_EQ(history->dump(), R"({"command":"ui.toggle.history","enabled":true,"label":"Command History","shortcut":"F2"})");
  const Json& view = menus[2]["children"];
  // Searched by label because a submenu has no command to search by.
  auto theme = std::find_if(view.begin(), view.end(), [](const Json& n) { return n["label"] == "Interface Theme"; });
  ASSERT_NE(theme, view.end());
  EXPECT_EQ((*theme)["children"][0]["command"], "ui.theme.system");
  EXPECT_EQ((*theme)["children"][0]["shortcut"], nullptr);
}

TEST(MenuCommands, AddedAtTheirPath) {
  using Path = std::vector<std::string_view>;
  // The members are label, command, shortcut, enabled and children; an empty command makes these
  // two menus.
  std::vector<MenuNode> bar{{"File", {}, std::nullopt, true, {}}, {"Window", {}, std::nullopt, true, {}}};
  // The last label of the path names the row, so the title "Reset" does not appear in the result.
  add_menu_command(bar, Path{"Window", "Reset Panel Layout"}, "Reset", "ui.dock.reset", std::nullopt, true);
  // The bar has no Draw menu and none is created for it, so this command is dropped.
  add_menu_command(bar, Path{"Draw", "Line"}, "Line", "line", std::nullopt, true);
  // A path that names only the menu leaves no place for a row, and nothing is added.
  add_menu_command(bar, Path{"Window"}, "Window", "ui.window", std::nullopt, true);
  // An empty last label is replaced by the title, "Export PDF". The missing Export submenu is
  // created here and used again by the next call.
  add_menu_command(bar, Path{"File", "Export", ""}, "Export PDF", "exportpdf", "Ctrl+P", false);
  add_menu_command(bar, Path{"File", "Export", "SVG"}, "Export SVG", "export.svg", std::nullopt, true);
  // A command line named like a submenu is not one.
  bar[1].children.push_back(MenuNode{"Panels", "ui.panels", std::nullopt, true, {}});
  // The existing "Panels" is a command and cannot hold children, so a submenu with the same label
  // is added after it.
  add_menu_command(bar, Path{"Window", "Panels", "Layers"}, "Layers", "ui.panel.layers", std::nullopt, true);
  // Repeating the call adds a second equal row: the submenu is found again, but commands are not
  // merged.
  add_menu_command(bar, Path{"Window", "Panels", "Layers"}, "Layers", "ui.panel.layers", std::nullopt, true);

  Json got = Json::array();
  for (const MenuNode& m : bar) got.push_back(menu_item_json(m).get());
  // Member order does not matter in this comparison, but the order of the rows does.
  EXPECT_EQ(got, Json::parse(R"([
    {"label": "File", "children": [{"label": "Export", "children": [
      {"label": "Export PDF", "command": "exportpdf", "shortcut": "Ctrl+P", "enabled": false},
      {"label": "SVG", "command": "export.svg", "shortcut": null, "enabled": true}]}]},
    {"label": "Window", "children": [
      {"label": "Reset Panel Layout", "command": "ui.dock.reset", "shortcut": null, "enabled": true},
      {"label": "Panels", "command": "ui.panels", "shortcut": null, "enabled": true},
      {"label": "Panels", "children": [
        {"label": "Layers", "command": "ui.panel.layers", "shortcut": null, "enabled": true},
        {"label": "Layers", "command": "ui.panel.layers", "shortcut": null, "enabled": true}]}]}])"));
}

TEST_F(ControlFixture, SwitchesFollowTheirOnParameter) {
  bool& shown = app->flags.show_command_line;
  // Each step starts from the value the previous one left, so the order matters. A boolean "on"
  // sets the switch, and repeating it changes nothing. Anything else flips it: after the two false
  // steps, {} gives true, "yes" false, 1 true and null false.
  const std::pair<const char*, bool> steps[] = {
      {R"({"on": false})", false}, {R"({"on": false})", false}, {"{}", true},          {R"({"on": "yes"})", false},
      {R"({"on": 1})", true},      {"null", false},             {R"({"on": true})", true}, {R"({"on": true})", true},
  };
  // A known start is needed because the flipping steps depend on the value before them.
  shown = true;
  for (const auto& [params, after] : steps) {
    EXPECT_EQ(handle_ui_command(*app, "ui.toggle.cmdline", Json::parse(params)).kind, UiCommandResult::Kind::Done);
    EXPECT_EQ(shown, after) << params;
  }
}

TEST(KeyFromControlName, NamesAndAliases) {
  struct Case {
    const char* name;
    std::optional<KeyRole> role;
  };
  // A case without a role expects no key at all. "enter " fails because names are not trimmed.
  const Case cases[] = {{"ESC", KeyRole::Escape}, {"Esc", KeyRole::Escape}, {"escape", KeyRole::Escape},
                        {"TAB", KeyRole::Tab},    {"RETURN", KeyRole::Other}, {"a", KeyRole::Other},
                        {"F2", KeyRole::Other},   {"enter ", std::nullopt},  {"", std::nullopt},
                        {"NoSuchKey", std::nullopt}};
  for (const Case& c : cases) {
    std::optional<ControlKey> key = key_from_control_name(c.name);
    EXPECT_EQ(key.has_value(), c.role.has_value()) << c.name;
    if (key && c.role) {
      EXPECT_EQ(key->role, *c.role) << c.name;
    }
  }
  // Return and Enter share the role Other with the letters, so the codes are compared to show that
  // they are the same key.
  EXPECT_EQ(key_from_control_name("RETURN")->key, key_from_control_name("Enter")->key);
  EXPECT_EQ(key_from_control_name("A")->key, key_from_control_name("a")->key);
}

}  // namespace
}  // namespace quodra::ui
