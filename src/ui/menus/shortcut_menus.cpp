#include "ui/menus/shortcut_menus.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_parse.h"
#include "base/json_text.h"
#include "doc/drawing_lookup.h"
#include "engine/session/catalog.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/shell/command_line_state.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/text_size.h"
#include "ui/look/translation.h"
#include "ui/menus/keyboard_shortcuts.h"
#include "ui/menus/menu_bar.h"
#include "ui/observe/observe_ui.h"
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
    // A tab that has gone names none of the drawings, so every drawing is another one; the
    // close flow asks before any change is lost.
    if (!close) return;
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
  if (index != s.current) (void)run_command_from_ui_quietly(app, "document.switch", nlohmann::json{{"index", index}});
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
  // A new layout that cannot be made or shown ends the action without a word, and so
  // does the switch before a plot or page setup, which then runs where the user is.
  if (verb == "new") {
    auto made = run_command_from_ui_quietly(app, "layout.new", nlohmann::json::object());
    if (!made) return;
    const nlohmann::json& r = made->get();
    if (r.is_object() && r.contains("name") && r["name"].is_string())
      (void)run_command_from_ui_quietly(app, "layout.set", nlohmann::json{{"name", r["name"]}});
    return;
  }
  if (verb == "plot" || verb == "pagesetup") {
    (void)run_command_from_ui_quietly(app, "layout.set", nlohmann::json{{"name", name}});
    return ui_run_command_id(app, verb);
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kOptions = {
      {{"copy", "Copy"}, {"rename", "Rename"}, {"delete", "Delete"}, {"template", "Template"}}};
  for (const auto& [v, keyword] : kOptions)
    if (verb == v) return run_layout_option(app, keyword, verb == "template" ? std::nullopt : std::optional(name));
}

// Access-key labels stand out from the menu's other entries in a larger face.
constexpr float kAccessKeyLabelSize = 14.0f;

// One action entry: its translated label from the left, with the access key (when it
// has one) underlined in the text colour, and its shortcut ending at the right edge,
// each as far in from its edge as the toolkit's selectables pad their text. A disabled
// entry is greyed, underline and all, and cannot be picked. True when it was clicked.
bool action_entry_button(AppState& app, const MenuItem& it, std::optional<char> key) {
  const std::string shown(tr(it.label.c_str()));
  const auto [label, marked] = key ? access_key_label(shown, *key) : std::pair{shown, std::string::npos};
  const std::string shortcut = it.shortcut ? shortcut_display_text(*it.shortcut, kAppleKeys) : std::string();
  std::optional<TextSizeScope> sized;
  if (key) sized.emplace(kAccessKeyLabelSize);
  const ImGuiStyle& style = ImGui::GetStyle();
  const float label_w = ImGui::CalcTextSize(label.c_str(), nullptr, false).x;
  const float shortcut_w = shortcut.empty() ? 0.0f : ImGui::CalcTextSize(shortcut.c_str(), nullptr, false).x;
  const float gap = shortcut.empty() ? 0.0f : 2 * style.ItemSpacing.x;
  ImGui::PushID(it.id.c_str());
  ImGui::BeginDisabled(!it.enabled);
  constexpr ImGuiSelectableFlags kEntry =
      ImGuiSelectableFlags_SelectOnRelease | ImGuiSelectableFlags_SetNavIdOnHover | ImGuiSelectableFlags_SpanAvailWidth;
  const bool clicked = gui::Selectable("##entry", false, kEntry, ImVec2(label_w + gap + shortcut_w, 0));
  observe_last_item(app.control, shown, "menuitem", it.enabled);
  // The selectable's box reaches half the item spacing beyond its text on each side.
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  const float left = min.x + std::floor(style.ItemSpacing.x * 0.5f);
  const float right = max.x - (style.ItemSpacing.x - std::floor(style.ItemSpacing.x * 0.5f));
  const float top = min.y + std::floor(style.ItemSpacing.y * 0.5f);
  ImGui::RenderText({left, top}, label.c_str(), label.c_str() + label.size(), false);
  if (marked < label.size()) {
    std::size_t end = marked + 1;
    while (end < label.size() && (static_cast<unsigned char>(label[end]) & 0xC0) == 0x80) ++end;
    const float x0 = left + ImGui::CalcTextSize(label.c_str(), label.c_str() + marked, false).x;
    const float x1 = x0 + ImGui::CalcTextSize(label.c_str() + marked, label.c_str() + end, false).x;
    const float under = top + ImGui::GetFontSize();
    ImGui::GetWindowDrawList()->AddLine({x0, under}, {x1, under}, ImGui::GetColorU32(ImGuiCol_Text), 1.0f);
  }
  if (!shortcut.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, style.Colors[ImGuiCol_TextDisabled]);
    ImGui::RenderText({right - shortcut_w, top}, shortcut.c_str(), shortcut.c_str() + shortcut.size(), false);
    ImGui::PopStyleColor();
    // Listed where it is drawn, so that a script reads back what a user sees.
    observe_area(app.control, "menu_shortcut " + it.id, shortcut, "shortcut", right - shortcut_w, min.y, right,
                 max.y);
  }
  ImGui::EndDisabled();
  ImGui::PopID();
  return clicked && it.enabled;
}

// The entries of one group of an open menu (a sub-menu opens its own, whose entries take
// no access letters: only the top level answers them).
void draw_menu_entries(AppState& app, const std::vector<MenuEntry>& entries, AccessKeys keys,
                       std::optional<std::string>& picked) {
  for (const MenuEntry& e : entries) {
    if (const SubMenu* sub = std::get_if<SubMenu>(&e.v)) {
      const std::string title(tr(sub->title.c_str()));
      const bool open = gui::BeginMenu(title.c_str());
      observe_last_item(app.control, title, "menu", true, open);
      if (open) {
        draw_menu_entries(app, sub->entries, AccessKeys::None, picked);
        ImGui::EndMenu();
      }
      continue;
    }
    const MenuItem& it = std::get<MenuItem>(e.v);
    std::optional<char> key = keys == AccessKeys::None ? std::nullopt : menu_access_key(it.id);
    if (key && it.id.starts_with("keyword:") && keys != AccessKeys::WithOptions) key.reset();
    if (action_entry_button(app, it, key)) picked = it.id;
  }
}

// The body of an open shortcut menu; the action picked by a click or a letter, after
// which the popup closes.
std::optional<std::string> shortcut_menu_body(AppState& app, const std::function<Menu()>& build) {
  observe_current_window(app.control, "Shortcut Menu", "popup");
  const Menu menu = build();
  std::optional<std::string> picked;
  if (popup_on_top(ImGui::GetCurrentWindow()->PopupId))
    picked = take_access_key_press(command_line_state(app).frame_events, access_key_entries(menu, false));
  show_menu_groups(app, menu, AccessKeys::Commands, picked);
  if (picked) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  return picked;
}

bool shortcut_menus_blocked(const AppState& app) {
  return app.assistant_turn && !nested_command_flag() && !app.inside_control_request;
}

}  // namespace

std::optional<MenuItem> command_entry(AppState& app, std::string_view id, std::optional<std::string_view> label) {
  const engine::Session& s = app.session;
  if (const engine::CommandSpec* c = engine::find_command(*s.catalog, id)) {
    // The action is the id as the caller gave it; the catalog finds it in any letter case.
    MenuItem it{std::string(label.value_or(c->title)), std::string(id), {}, true};
    if (c->shortcut) it.shortcut = std::string(*c->shortcut);
    if (c->precondition) it.enabled = !c->precondition(s).has_value();
    return it;
  }
  if (const UiCommand* u = find_ui_command(id)) {
    MenuItem it{std::string(label.value_or(u->title)), std::string(id), {}, true};
    if (!u->shortcut.empty()) it.shortcut = std::string(u->shortcut);
    return it;
  }
  return std::nullopt;
}

std::optional<MenuItem> command_entry_with_params(const AppState& app, std::string_view label, std::string_view id,
                                                  const nlohmann::json& params) {
  const engine::CommandSpec* c = engine::find_command(*app.session.catalog, id);
  const UiCommand* u = c ? nullptr : find_ui_command(id);
  if (!c && !u) return std::nullopt;
  return action_entry(label, "run:" + std::string(id) + ":" + base::json_text(params));
}

std::optional<RunWithArguments> menu_action_call(std::string_view action) {
  if (!action.starts_with("run:")) return std::nullopt;
  const auto call = split_action_verb(action.substr(4));
  if (!call) return std::nullopt;
  auto params = base::parse_json_as<nlohmann::json>(call->second);
  return RunWithArguments{std::string(call->first), base::JsonValue(params ? *params : nlohmann::json())};
}

Menu layer_menu(AppState& app, std::string_view name) {
  const engine::DocumentSlot* slot = app.session.current_document();
  const doc::Layer* layer = slot && slot->drawing ? doc::layer_by_name(*slot->drawing, name) : nullptr;
  if (!layer) return {};
  const std::string n(name);
  auto set = [&](std::string_view on_label, std::string_view off_label, const char* key, bool now) {
    return command_entry_with_params(app, now ? on_label : off_label, "layer.set", {{"name", n}, {key, !now}});
  };
  Menu menu;
  MenuGroup current;
  append_entry(current, command_entry_with_params(app, "Set Current", "layer.current", {{"name", n}}));
  append_group(menu, std::move(current));
  MenuGroup switches;
  append_entry(switches, set("Turn Off Layer", "Turn On Layer", "on", layer->on));
  append_entry(switches, set("Thaw Layer", "Freeze Layer", "frozen", layer->frozen));
  append_entry(switches, set("Unlock Layer", "Lock Layer", "locked", layer->locked));
  append_group(menu, std::move(switches));
  MenuGroup removal;
  append_entry(removal, command_entry_with_params(app, "Delete Layer", "layer.delete", {{"name", n}}));
  append_group(menu, std::move(removal));
  MenuGroup manager;
  append_entry(manager, command_entry(app, "ui.dialog.layers"));
  append_group(menu, std::move(manager));
  return menu;
}

Menu palette_menu(AppState& app) {
  Menu menu;
  MenuGroup selection;
  for (std::string_view id : {"qselect", "selectall", "ai_deselect"}) append_entry(selection, command_entry(app, id));
  append_group(menu, std::move(selection));
  MenuGroup hide;
  append_entry(hide, command_entry_with_params(app, "Hide Palette", "ui.dock",
                                               {{"operation", "close"}, {"panel", "properties"}}));
  append_group(menu, std::move(hide));
  return menu;
}

Menu command_line_menu(AppState& app) {
  const engine::Session& s = app.session;
  Menu menu;
  SubMenu recent{"Recent Commands", {}};
  for (const std::string& id : engine::recent_command_ids(s, 8))
    if (std::optional<MenuItem> it = command_entry(app, id, base::ascii_to_upper(id))) {
      it->shortcut.reset();
      recent.entries.push_back({std::move(*it)});
    }
  if (!recent.entries.empty()) menu.push_back({{std::move(recent)}});
  MenuGroup windows;
  append_entry(windows, command_entry(app, "dynmode"));
  append_entry(windows, command_entry(app, "ui.toggle.history"));
  append_group(menu, std::move(windows));
  SubMenu lines{"Lines of Command History", {}};
  for (int count : {0, 1, 3, 5, 8, 12})
    if (auto it = command_entry_with_params(app, std::to_string(count), "ui.cmdline.lines", {{"lines", count}}))
      lines.entries.push_back({std::move(*it)});
  if (!lines.entries.empty()) menu.push_back({{std::move(lines)}});
  MenuGroup history;
  history.push_back({action_entry("Copy History", "cmdline:copy", !s.history.empty())});
  append_entry(history, command_entry(app, "ui.cmdline.clear"));
  append_group(menu, std::move(history));
  return menu;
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
  // The tab's drawing, not the current one, is what its Save and Save As work on: the
  // keyboard shortcut and the current drawing's state say nothing about it.
  auto for_tab = [&](std::string_view id, std::string_view label) -> std::optional<MenuItem> {
    if (!command_entry(app, id, label)) return std::nullopt;
    return MenuItem{std::string(label), "drawing:" + std::string(id) + ":" + at, {}, true};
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
  // The runner writes a refusal to the command history itself.
  if (action.starts_with("run:")) {
    if (const std::optional<RunWithArguments> call = menu_action_call(action))
      (void)run_command_from_ui(app, call->id, call->params);
    return;
  }
  if (action == "cmdline:copy") {
    const std::vector<std::string>& lines = app.session.history;
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) text += '\n';
      text += lines[i];
    }
    ImGui::SetClipboardText(text.c_str());
    return;
  }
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

bool popup_on_top(unsigned popup_id) {
  const ImGuiContext& g = *GImGui;
  return !g.OpenPopupStack.empty() && g.OpenPopupStack.back().PopupId == popup_id;
}

void show_menu_groups(AppState& app, const Menu& menu, AccessKeys keys, std::optional<std::string>& picked) {
  bool first = true;
  for (const MenuGroup& group : menu) {
    if (!std::exchange(first, false)) ImGui::Separator();
    draw_menu_entries(app, group, keys, picked);
  }
}

std::optional<std::string> show_shortcut_menu(AppState& app, const char* id, const std::function<Menu()>& build) {
  if (shortcut_menus_blocked(app) || !ImGui::BeginPopupContextItem(id)) return std::nullopt;
  return shortcut_menu_body(app, build);
}

std::optional<std::string> show_window_shortcut_menu(AppState& app, const char* id,
                                                     const std::function<Menu()>& build) {
  if (shortcut_menus_blocked(app)) return std::nullopt;
  // A control inside that opened a menu of its own in this frame keeps its click.
  constexpr ImGuiHoveredFlags kOver = ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_NoPopupHierarchy |
                                      ImGuiHoveredFlags_AllowWhenBlockedByPopup;
  if (ImGui::IsMouseReleased(ImGuiMouseButton_Right) && ImGui::IsWindowHovered(kOver) &&
      !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
    ImGui::OpenPopup(id);
  if (!ImGui::BeginPopup(id)) return std::nullopt;
  return shortcut_menu_body(app, build);
}

}  // namespace quodra::ui
