#include "ui/menus/shortcut_menus.h"

#include <imgui.h>

#include <array>
#include <charconv>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/session/catalog.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/cmdline/command_line.h"
#include "ui/control/observe_ui.h"
#include "ui/look/translation.h"
#include "ui/menus/menu_bar.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {

namespace {

MenuItem action_entry(std::string_view label, std::string action, bool enabled = true) {
  return MenuItem{std::string(label), std::move(action), std::nullopt, enabled};
}

void append_group(Menu& menu, MenuGroup group) {
  if (!group.empty()) menu.push_back(std::move(group));
}

void append_entry(MenuGroup& group, std::optional<MenuItem> item) {
  if (item) group.push_back(MenuEntry{std::move(*item)});
}

// "+"-optional decimal digits that fit 64 bits; anything else names no drawing.
std::optional<std::uint64_t> parse_drawing_index(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The verb and what follows its colon, from an action without its prefix.
std::optional<std::pair<std::string_view, std::string_view>> split_action_verb(std::string_view rest) {
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return std::pair{rest.substr(0, colon), rest.substr(colon + 1)};
}

void run_drawing_menu_action(AppState& app, std::string_view verb, std::size_t index, const CloseDrawings& close) {
  engine::Session& s = app.session;
  const bool named = index < s.documents.size();
  if (verb == "close") {
    if (!named) return engine::session_echo(s, "Close: no drawing to close");
    if (close) close({s.documents[index].id});
    return;
  }
  if (verb == "closeothers") {
    if (!named || !close) return;
    std::vector<std::uint64_t> others;
    for (std::size_t i = 0; i < s.documents.size(); ++i)
      if (i != index) others.push_back(s.documents[i].id);
    close(std::move(others));
    return;
  }
  if (verb == "copypath") {
    if (named && s.documents[index].path) ImGui::SetClipboardText(s.documents[index].path->c_str());
    return;
  }
  // Saving the drawing whose tab was right-clicked: a tab that has gone must not let the
  // save fall on whichever drawing is current.
  if (!named) return;
  if (index != s.current) (void)run_command_from_ui(app, "document.switch", nlohmann::json{{"index", index}});
  if (s.current != index) return;
  app.flags.start_tab = false;
  ui_run_command_id(app, verb);
}

// LAYOUT, started as typed, gets the option and then the tab's layout as its answers; the
// command line's unsent text goes first, as for any command a menu starts. The name goes
// as one answer: typed, a blank would end it ("Sheet A" would name the layout "Sheet"),
// and a leading parenthesis would run it as LISP.
void run_layout_option(AppState& app, std::string_view keyword, std::optional<std::string_view> name) {
  engine::Session& s = app.session;
  command_line_state(app).line.clear();
  start_command_from_ui(app, "layout");
  if (!s.running || s.running->name != "layout") return;
  auto answer = [&](engine::CommandInput input) {
    engine::Outcome r = engine::submit_input(s, std::move(input));
    if (!r) engine::session_echo(s, r.error().text());
    return r.has_value();
  };
  if (answer(engine::CommandInput::keyword(std::string(keyword))) && name)
    (void)answer(engine::CommandInput::text(std::string(*name)));
}

void run_layout_menu_action(AppState& app, std::string_view verb, std::string_view name) {
  if (verb == "new") {
    auto made = run_command_from_ui(app, "layout.new", nlohmann::json::object());
    if (!made) return;
    const nlohmann::json& r = made->get();
    if (r.is_object() && r.contains("name") && r["name"].is_string())
      (void)run_command_from_ui(app, "layout.set", nlohmann::json{{"name", r["name"]}});
    return;
  }
  if (verb == "plot" || verb == "pagesetup") {
    (void)run_command_from_ui(app, "layout.set", nlohmann::json{{"name", name}});
    return ui_run_command_id(app, verb);
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kOptions = {
      {{"copy", "Copy"}, {"rename", "Rename"}, {"delete", "Delete"}, {"template", "Template"}}};
  for (const auto& [v, keyword] : kOptions)
    if (verb == v) return run_layout_option(app, keyword, verb == "template" ? std::nullopt : std::optional(name));
}

// The entries of one group of an open menu (a submenu opens its own); the action picked.
void draw_menu_entries(AppState& app, const std::vector<MenuEntry>& entries, std::optional<std::string>& picked) {
  for (const MenuEntry& e : entries) {
    if (const SubMenu* sub = std::get_if<SubMenu>(&e.v)) {
      const bool open = ImGui::BeginMenu(tr(sub->title.c_str()));
      observe_last_item(app, sub->title, "menu", true, open);
      if (open) {
        draw_menu_entries(app, sub->entries, picked);
        ImGui::EndMenu();
      }
      continue;
    }
    const MenuItem& it = std::get<MenuItem>(e.v);
    ImGui::PushID(it.id.c_str());
    if (ImGui::MenuItem(tr(it.label.c_str()), it.shortcut ? it.shortcut->c_str() : nullptr, false, it.enabled))
      picked = it.id;
    ImGui::PopID();
    observe_last_item(app, it.label, "menuitem", it.enabled);
  }
}

}  // namespace

std::optional<MenuItem> command_entry(AppState& app, std::string_view id, std::optional<std::string_view> label) {
  const engine::Session& s = app.session;
  if (const engine::CommandSpec* c = engine::find_command(*s.catalog, id)) {
    MenuItem it{std::string(label.value_or(c->title)), std::string(c->id), {}, true};
    if (c->shortcut) it.shortcut = std::string(*c->shortcut);
    if (c->precondition) it.enabled = !c->precondition(s).has_value();
    return it;
  }
  if (const UiCommand* u = find_ui_command(id)) {
    MenuItem it{std::string(label.value_or(u->title)), std::string(u->id), {}, true};
    if (!u->shortcut.empty()) it.shortcut = std::string(u->shortcut);
    return it;
  }
  return std::nullopt;
}

Menu layout_tab_menu(AppState& app, std::string_view tab_name) {
  const bool model = tab_name == "Model";
  const std::string name(tab_name);
  auto item = [&](std::string_view label, std::string_view verb) {
    return action_entry(label, "layout:" + std::string(verb) + ":" + name);
  };
  Menu menu;
  MenuGroup layouts;
  if (command_entry(app, "layout.new")) layouts.push_back({item("New Layout", "new")});
  if (engine::find_command(*app.session.catalog, "layout")) {
    layouts.push_back({item("From Template...", "template")});
    if (!model)
      for (auto [label, verb] : std::array<std::pair<std::string_view, std::string_view>, 3>{
               {{"Delete Layout", "delete"}, {"Rename Layout", "rename"}, {"Copy Layout", "copy"}}})
        layouts.push_back({item(label, verb)});
  }
  append_group(menu, std::move(layouts));
  MenuGroup output;
  for (auto [id, label] : std::array<std::pair<std::string_view, std::string_view>, 2>{
           {{"pagesetup", "Page Setup Manager..."}, {"plot", "Print..."}}})
    if (engine::find_command(*app.session.catalog, id)) output.push_back({item(label, id)});
  append_group(menu, std::move(output));
  return menu;
}

Menu file_tab_menu(AppState& app, std::size_t index) {
  const engine::Session& s = app.session;
  const std::string at = std::to_string(index);
  // The tab's drawing, not the current one, is what its Save and Save As work on.
  auto for_tab = [&](std::string_view id, std::string_view label) {
    std::optional<MenuItem> it = command_entry(app, id, label);
    if (it) it->id = "drawing:" + std::string(id) + ":" + at;
    return it;
  };
  Menu menu;
  MenuGroup files;
  append_entry(files, command_entry(app, "new"));
  append_entry(files, command_entry(app, "ui.open"));
  append_group(menu, std::move(files));
  MenuGroup saving;
  append_entry(saving, for_tab("qsave", "Save"));
  append_entry(saving, for_tab("ui.saveas", "Save As..."));
  append_entry(saving, command_entry(app, "saveall"));
  append_group(menu, std::move(saving));
  append_group(menu, {{action_entry("Close", "drawing:close:" + at)},
                   {action_entry("Close All Other Drawings", "drawing:closeothers:" + at, s.documents.size() > 1)}});
  const bool has_path = index < s.documents.size() && s.documents[index].path;
  append_group(menu, {{action_entry("Copy Full File Path", "drawing:copypath:" + at, has_path)}});
  return menu;
}

void run_menu_action(AppState& app, std::string_view action, const CloseDrawings& close) {
  if (action.size() < 4) return ui_run_command_id(app, action);
  if (action.starts_with("drawing:")) {
    const auto verb = split_action_verb(action.substr(8));
    if (!verb) return;
    const std::optional<std::uint64_t> index = parse_drawing_index(verb->second);
    if (!index) return;
    return run_drawing_menu_action(app, verb->first, static_cast<std::size_t>(*index), close);
  }
  if (action.starts_with("layout:")) {
    if (const auto verb = split_action_verb(action.substr(7))) run_layout_menu_action(app, verb->first, verb->second);
    return;
  }
  ui_run_command_id(app, action);
}

std::optional<std::string> show_shortcut_menu(AppState& app, const char* id, const std::function<Menu()>& build) {
  if (app.assistant_turn && !nested_command_flag() && !app.inside_control_request) return std::nullopt;
  if (!ImGui::BeginPopupContextItem(id)) return std::nullopt;
  observe_current_window(app, "Shortcut Menu", "popup");
  std::optional<std::string> picked;
  bool first = true;
  for (const MenuGroup& group : build()) {
    if (!std::exchange(first, false)) ImGui::Separator();
    draw_menu_entries(app, group, picked);
  }
  if (picked) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  return picked;
}

}  // namespace quodra::ui
