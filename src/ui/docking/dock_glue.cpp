#include "ui/docking/dock_glue.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "dock/change_json.h"
#include "dock/dock_helpers.h"
#include "dock/panel_host.h"
#include "dock/workspace_json.h"
#include "ui/look/command_icons.h"
#include "ui/look/translation.h"
#include "ui/settings/dock_actions.h"

namespace quodra::ui {

namespace {

dock::DockColor color_of(ImGuiCol c) {
  const ImVec4 v = ImGui::GetStyle().Colors[c];
  const auto byte = [](float x) { return static_cast<std::uint8_t>(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f); };
  // The style's colours are straight; the dock's are premultiplied.
  return {byte(v.x * v.w), byte(v.y * v.w), byte(v.z * v.w), byte(v.w)};
}

// A panel whose content is not built yet shows its title in an otherwise empty body.
void show_panel_placeholder(dock::Panel p, const dock::ScreenRect& body) {
  if (p == dock::Panel::canvas) return;  // drawn by the canvas in its own window
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const std::string title(tr(panel_title(p)));
  draw->PushClipRect(ImVec2(body.min_x, body.min_y), ImVec2(body.max_x, body.max_y), true);
  draw->AddText(ImVec2(body.min_x + 8, body.min_y + 6), ImGui::GetColorU32(ImGuiCol_TextDisabled), title.c_str());
  draw->PopClipRect();
}

// The record's workspace as the dock model, or why it cannot be shown.
std::expected<dock::Workspace, std::string> read_workspace(const Workspace& w) {
  if (auto usable = check_workspace(w); !usable) return std::unexpected(usable.error());
  return dock::dock_workspace_from_json(workspace_to_json(w));
}

bool shows(const dock::Workspace& w, dock::Panel p) { return dock::dock_contains_panel(w.layout, p); }

// The bars' switches bring their panels into the layout or take them out. A switch the
// layout cannot follow is set back to what the layout shows, so that a refusal is
// reported once, not every frame.
bool sync_panel_switches(const dock::Workspace& shown, UiState& state, std::vector<std::string>& notices) {
  const auto palettes = [](const dock::Workspace& w) {
    return shows(w, dock::Panel::layers) || shows(w, dock::Panel::properties);
  };
  if (state.show_toolsets == shows(shown, dock::Panel::toolSets) && state.show_palettes == palettes(shown)) return false;
  dock::Workspace w = shown;
  const dock::DockError e = follow_panel_switches(w, state.show_toolsets, state.show_palettes);
  auto docking = workspace_from_json(dock::dock_workspace_to_json(w));
  std::expected<void, std::string> usable = docking ? check_workspace(*docking) : std::unexpected(docking.error());
  if (e != dock::DockError::None) usable = std::unexpected(std::string(dock::dock_error_message(e)));
  if (usable) {
    state.docking = std::move(*docking);
  } else {
    notices.push_back("Panel move was not applied: " + usable.error());
    w = shown;
  }
  state.show_toolsets = shows(w, dock::Panel::toolSets);
  state.show_palettes = palettes(w);
  return true;
}

}  // namespace

PanelBody panel_body(const PanelContents& contents, dock::Panel p) {
  const PanelBody* own = p == dock::Panel::toolSets             ? &contents.tool_sets
                         : p == dock::Panel::layers             ? &contents.layers
                         : p == dock::Panel::externalReferences ? &contents.external_references
                         : p == dock::Panel::razivOduz          ? &contents.razivoduz
                         : p == dock::Panel::properties         ? &contents.properties
                         : p == dock::Panel::assistant          ? &contents.assistant
                                                                : nullptr;
  if (own && *own) return *own;
  if (p == dock::Panel::canvas) return {};  // drawn by the canvas in its own window
  return [p](const dock::ScreenRect& body) { show_panel_placeholder(p, body); };
}

std::string_view panel_title(dock::Panel p) {
  switch (p) {
    case dock::Panel::canvas: return "Drawing";
    case dock::Panel::toolSets: return "Tool Sets";
    case dock::Panel::razivOduz: return "RazivOduz";
    case dock::Panel::layers: return "Layers";
    case dock::Panel::properties: return "Properties";
    case dock::Panel::externalReferences: return "External References";
    case dock::Panel::assistant: return "Scrivel";
  }
  return "";
}

std::optional<std::uint16_t> panel_icon(dock::Panel p) {
  switch (p) {
    case dock::Panel::canvas: return std::nullopt;
    case dock::Panel::toolSets: return 113;
    case dock::Panel::razivOduz: return 40;
    case dock::Panel::layers: return 20;
    case dock::Panel::properties: return 18;
    case dock::Panel::externalReferences: return 12;
    case dock::Panel::assistant: return 141;
  }
  return std::nullopt;
}

dock::DockStyle program_dock_style() {
  dock::DockThemeColors theme;
  theme.base = color_of(ImGuiCol_Border);
  theme.native_window_fill = color_of(ImGuiCol_WindowBg);
  theme.further[0] = color_of(ImGuiCol_ButtonActive);  // the accent of previews
  theme.further[1] = color_of(ImGuiCol_WindowBg);      // panel bodies and the active tab
  theme.further[2] = color_of(ImGuiCol_TitleBg);       // tab bars
  theme.further[3] = color_of(ImGuiCol_Text);
  theme.further[4] = color_of(ImGuiCol_TextDisabled);
  theme.window_fill = color_of(ImGuiCol_WindowBg);
  theme.window_stroke = {1.0f, color_of(ImGuiCol_Border)};
  dock::DockStyle s = dock::default_dock_style(theme);
  s.min_panel_extent = 96.0f;
  s.font.size = 12.5f;
  s.strokes[0].width = 1.0f;
  // Every side of a group takes a drop, also of a group that takes no tabs (the canvas).
  s.switch5 = false;
  // No window-edge bands: panels dock beside groups, and the edge search only keeps a
  // floating window covering what lies beneath it.
  for (bool& side : s.edge_sides) side = false;
  return s;
}

DockAreaFrame show_dock_area(DockGlue& glue, UiState& state, const dock::ScreenRect& area, bool input_blocked,
                             std::optional<dock::Panel> reveal) {
  DockAreaFrame result;
  if (glue.read_from && *glue.read_from == state.docking)
    result.layout_changed = sync_panel_switches(glue.workspace, state, result.notices);
  if (!glue.read_from || !(*glue.read_from == state.docking)) {
    auto read = read_workspace(state.docking);
    if (!read) {
      // A broken arrangement is replaced by the default of the kind, once, with a notice.
      result.notices.push_back("Panel layout could not be restored: " + read.error());
      state.docking = default_workspace_for_kind(state.workspace);
      read = read_workspace(state.docking);
      if (!read) read = dock::default_workspace();
    }
    glue.workspace = std::move(*read);
    glue.read_from = state.docking;
  }

  static const dock::AppPanelHost host;
  PanelCallbacks callbacks;
  callbacks.host = &host;
  callbacks.tab_text = [](dock::Panel p) { return std::string(tr(panel_title(p))); };
  callbacks.draw_icon = [](dock::Panel p, const dock::ScreenRect& r) {
    const std::optional<std::uint16_t> icon = panel_icon(p);
    if (icon) paint_command_icon(ImGui::GetWindowDrawList(), r.min_x, r.min_y, r.max_x, r.max_y, *icon, false);
    return icon.has_value();
  };
  // The canvas draws itself in a window of its own, behind the dock.
  callbacks.own_window = [](dock::Panel p) { return p == dock::Panel::canvas; };
  callbacks.show_content = [&glue](dock::Panel p, const dock::ScreenRect& body) {
    PanelBody draw = panel_body(glue.contents, p);
    if (!draw) return;
    const bool disabled = p != dock::Panel::assistant && glue.contents.busy && glue.contents.busy();
    if (disabled) ImGui::BeginDisabled();
    draw(body);
    if (disabled) ImGui::EndDisabled();
  };
  DockFrameOptions options;
  options.locked = glue.workspace.locked;
  options.native_windows = true;
  options.reveal_panel = reveal;
  // A modal dialog of the program takes the input until it closes.
  options.input_blocked = input_blocked || ImGui::GetTopMostPopupModal() != nullptr;
  DockFrameOutput out;
  run_dock_frame(out, glue.frame, options, area, glue.workspace.layout, program_dock_style(), callbacks);

  for (const ShownPanel& b : out.bodies)
    if (b.panel == dock::Panel::canvas) result.canvas = b.rect;
  result.tabs = std::move(out.tabs);
  result.dropped_files = std::move(out.dropped_files);
  result.events = std::move(out.events);
  result.repaint_after = out.repaint_after;
  for (const dock::DockChange& c : out.changes) {
    auto applied = apply_dock_action(state, false, nlohmann::json{{"action", dock::dock_change_to_json(c)}});
    if (!applied)
      result.notices.push_back("Panel move was not applied: " + applied.error());
    else
      result.layout_changed = true;
  }
  return result;
}

}  // namespace quodra::ui
