#include "ui/menus/menu_bar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/shell/command_line_state.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/menus/keyboard_shortcuts.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/ui_commands.h"
#include "ui/menus/entry_lists.h"

namespace quodra::ui {

namespace {

constexpr float kMenuBarHeight = 22;

bool is_submenu(const MenuNode& n) { return n.command.empty(); }

void show_menu_entries(AppState& app, const std::vector<MenuNode>& entries, std::optional<std::string>& chosen);

void show_menu_entry(AppState& app, const MenuNode& entry, std::optional<std::string>& chosen) {
  if (is_submenu(entry)) {
    const std::string label(tr_menu(current_interface_language(), entry.label));
    const bool open = gui::BeginMenu(label.c_str());
    observe_last_item(app.control, label, "menu", true, open);
    if (!open) return;
    show_menu_entries(app, entry.children, chosen);
    ImGui::EndMenu();
    return;
  }
  const std::optional<bool> checked = ui_command_checked_state(app, entry.command);
  const std::string shortcut = entry.shortcut ? shortcut_display_text(*entry.shortcut, kAppleKeys) : std::string();
  // A disabled entry is drawn dimmed and never chosen.
  const std::string label(tr(entry.label.c_str()));
  const bool clicked =
      gui::MenuItem(label.c_str(), shortcut.empty() ? nullptr : shortcut.c_str(), checked.value_or(false), entry.enabled);
  observe_last_item(app.control, label, "menuitem", entry.enabled, checked);
  if (!shortcut.empty()) {
    // The shortcut as shown, at the entry's right end, so that it can be read back.
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const float width = ImGui::CalcTextSize(shortcut.c_str()).x;
    observe_area(app.control, fmt::format("menu_shortcut {} {}", entry.command, entry.label), shortcut, "shortcut",
                 std::max(min.x, max.x - width), min.y, max.x, max.y);
  }
  if (clicked && entry.enabled) chosen = entry.command;
}

void show_menu_entries(AppState& app, const std::vector<MenuNode>& entries, std::optional<std::string>& chosen) {
  // Labels repeat across a menu's levels ("On", "Tool Sets"): the position tells entries apart.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    show_menu_entry(app, entries[i], chosen);
    ImGui::PopID();
  }
}

struct TextEditChord {
  std::string_view id;
  int key;  // the window shell's code of a letter is its ASCII capital
  bool shift;
};
constexpr std::array<TextEditChord, 6> kTextEditChords = {{
    {"u", 'Z', false},
    {"redo", 'Z', true},
    {"selectall", 'A', false},
    {"cutclip", 'X', false},
    {"copyclip", 'C', false},
    {"pasteclip", 'V', false},
}};

}  // namespace

void insert_open_recent(std::vector<MenuNode>& menus, const std::vector<std::string>& recent) {
  auto file = std::find_if(menus.begin(), menus.end(), [](const MenuNode& n) { return is_submenu(n) && n.label == "File"; });
  if (file == menus.end()) return;
  MenuNode sub{"Open Recent", {}, std::nullopt, true, {}};
  const std::vector<std::filesystem::path> paths(recent.begin(), recent.end());
  for (MenuItem& e : recent_file_entries(paths))
    sub.children.push_back(MenuNode{std::move(e.label), std::move(e.id), std::nullopt, true, {}});
  sub.children.push_back(MenuNode{"Clear Recent Files", "ui.recent.clear", std::nullopt, !recent.empty(), {}});
  std::vector<MenuNode>& items = file->children;
  auto open = std::find_if(items.begin(), items.end(), [](const MenuNode& n) { return n.command == "open"; });
  items.insert(open == items.end() ? items.begin() : open + 1, std::move(sub));
}

void disable_engine_menu_entries(std::vector<MenuNode>& entries) {
  for (MenuNode& e : entries) {
    if (is_submenu(e))
      disable_engine_menu_entries(e.children);
    else if (!is_ui_command_id(e.command))
      e.enabled = false;
  }
}

std::vector<MenuNode> build_menu_model(const AppState& app) {
  std::vector<MenuNode> menus = build_menu_tree(app);
  static const std::vector<std::string> kNoRecentFiles;
  insert_open_recent(menus, app.services.recent_files ? app.services.recent_files(app) : kNoRecentFiles);
  if (app.assistant_turn && !engine::assistant_file_flag())
    for (MenuNode& menu : menus) disable_engine_menu_entries(menu.children);
  return menus;
}

void show_menu_bar(AppState& app) {
  std::optional<std::string> chosen;
  // A panel of its own along the top edge, holding the toolkit's menu bar: the bar keeps
  // its height, 6 points in from the sides and flush with its top and bottom, one flat
  // fill of the panel colour with square corners and no outline.
  const ImU32 fill = packed(theme_palette()[palette_index::kPanelFill]);
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      ImVec2(padding.x, std::max(0.0f, (kMenuBarHeight - ImGui::GetFontSize()) / 2)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, fill);
  ImGui::PushStyleColor(ImGuiCol_MenuBarBg, fill);
  const bool shown = ImGui::BeginViewportSideBar(
      "cc_menubar", ImGui::GetMainViewport(), ImGuiDir_Up, kMenuBarHeight,
      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_MenuBar);
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(4);
  if (!shown || !ImGui::BeginMenuBar()) {
    ImGui::End();
    return;
  }
  observe_current_window(app.control, "Menu Bar", "menubar");
  // The menus' entries are made only when one of them is open, and then anew.
  std::optional<std::vector<MenuNode>> menus;
  for (std::size_t i = 0; i < kMenuBarMenus.size(); ++i) {
    const std::string label(tr_menu(current_interface_language(), kMenuBarMenus[i]));
    const bool open = gui::BeginMenu(label.c_str());
    observe_last_item(app.control, label, "menu", true, open);
    if (!open) continue;
    if (!menus) menus = build_menu_model(app);
    show_menu_entries(app, (*menus)[i].children, chosen);
    ImGui::EndMenu();
  }
  ImGui::EndMenuBar();
  // A menu closed by choosing an entry hands the keyboard back to the window below the bar.
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.CurrentWindow == g.NavWindow && g.NavLayer == ImGuiNavLayer_Main && !g.NavAnyRequest)
    ImGui::FocusTopMostWindowUnderOne(g.NavWindow, nullptr);
  ImGui::End();
  if (chosen) ui_run_command_id(app, *chosen);
}

void ui_run_command_id(AppState& app, std::string_view id) {
  if (id == "xref" && ui_command_checked_state(app, id).value_or(false)) {
    // The palette's failure to close is news for the eye, not a line of the command history.
    nlohmann::ordered_json args;
    args["operation"] = "close";
    args["panel"] = "externalReferences";
    UiCommandResult answer = handle_ui_command(app, "ui.dock", base::JsonValue(nlohmann::json(args)));
    if (answer.kind == UiCommandResult::Kind::Failed) set_status_message(app, answer.error);
    return;
  }
  if (id == "ui.toggle.razivoduz") return run_structured_or_ui(app, id);
  // Chosen while a command waits, PAN runs inside it; the assistant's command is not the
  // user's to pan inside.
  if (id == "pan" && app.session.running && (!app.assistant_turn || engine::assistant_file_flag())) id = "'pan";
  command_line_state(app).line.clear();
  start_command_from_ui(app, id);
}

void run_structured_or_ui(AppState& app, std::string_view id) {
  engine::HandlerResult r = engine::run_command_handler(app.session, id, nlohmann::json::object());
  if (!r) {
    (void)run_command_from_ui(app, id, nlohmann::json::object());
    return;
  }
  if (r->is_object() && r->contains("message") && (*r)["message"].is_string())
    engine::session_echo(app.session, (*r)["message"].get<std::string>());
}

void run_menu_id_with_text_focus(AppState& app, std::string_view id) {
  auto chord = std::find_if(kTextEditChords.begin(), kTextEditChords.end(),
                            [&](const TextEditChord& c) { return c.id == id; });
  if (chord == kTextEditChords.end() || !ImGui::GetIO().WantTextInput) return ui_run_command_id(app, id);
  // The field does the edit itself when it sees its own keys in the next frames; the
  // chord's modifiers travel with its key.
  Modifiers m;
  (kAppleKeys ? m.super : m.ctrl) = true;
  m.shift = chord->shift;
  app.injected_events.push_back(KeyEvent{chord->key, 0, KeyRole::Other, true, false, m});
  app.injected_events.push_back(KeyEvent{chord->key, 0, KeyRole::Other, false, false, m});
  request_repaint(app);
}

}  // namespace quodra::ui
