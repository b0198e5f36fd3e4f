#include "ui/documents/start_page.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "ui/icons/icon_canvas.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

// Palette entries of the page.
constexpr std::size_t kStartMainFill = 8, kStartSidebarFill = 9, kStartRowHover = 13, kStartText = 20,
                      kStartSecondText = 21, kStartFaintText = 22;

constexpr float kSidebarWidth = 300, kPageLeft = 34, kButtonTop = 140, kButtonStep = 44, kButtonWidth = 220,
                kButtonHeight = 34, kListLeft = 336, kRowTop = 84, kRowStep = 46, kRowHeight = 42;

// Text with its left edge at x and its middle at y.
void text_left_middle(ImDrawList* list, float size, float x, float y, Rgba colour, std::string_view text) {
  ImFont* font = ImGui::GetFont();
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
  list->AddText(font, size, {x, y - extent.y / 2}, packed(colour), text.data(), text.data() + text.size());
}

void text_centred(ImDrawList* list, float size, float x, float y, Rgba colour, std::string_view text) {
  ImFont* font = ImGui::GetFont();
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
  list->AddText(font, size, {x - extent.x / 2, y - extent.y / 2}, packed(colour), text.data(),
                text.data() + text.size());
}

// A rectangle that senses clicks, listed among the frame's controls; false without a
// click. An empty one is neither made nor listed: listing it would name the item made
// before it, and a control client would click that one.
bool click_area(AppState& app, const char* id, ImVec2 min, ImVec2 size, std::string label, std::string role,
                bool& hovered) {
  hovered = false;
  if (!(size.x > 0) || !(size.y > 0)) return false;
  ImGui::SetCursorScreenPos(min);
  const bool clicked = ImGui::InvisibleButton(id, size);
  hovered = ImGui::IsItemHovered();
  observe_last_item(app.control, std::move(label), std::move(role));
  return clicked;
}

void carry_out_start_action(AppState& app, std::string_view id) {
  if (id == "open") return start_command_from_ui(app, "ui.open");  // a cancelled dialog keeps the page
  if (id == "sample") return start_command_from_ui(app, "ui.sample");
  if (id == "new") start_command_from_ui(app, "new");
  // The page shows nothing of the outcome: a refusal reaches the command line's history.
  else (void)run_command_from_ui(app, "new", nlohmann::json{{"metric", id == "new.metric"}});
  // Asking for a new drawing leaves the Start tab even where no file tab bar would.
  app.flags.start_tab = false;
}

}  // namespace

std::array<StartAction, 4> start_actions(bool metric_default) {
  return {StartAction{"Open...", "open"}, StartAction{"New", "new"},
          metric_default ? StartAction{"New (imperial)", "new.imperial"} : StartAction{"New (metric)", "new.metric"},
          StartAction{"Open sample drawing", "sample"}};
}

std::string recent_file_name(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return last == ".." ? std::string() : std::string(last);
}

float recent_row_width(float x0, float x1) { return std::min(640.0f, std::max(0.0f, x1 - (x0 + kListLeft) - 36)); }

void show_start_page(AppState& app, float x, float y, float width, float height, std::string_view version,
                     const std::vector<std::string>& recent_files) {
  ImGui::SetNextWindowPos({x, y});
  ImGui::SetNextWindowSize({width, height});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  const bool open = gui::Begin("##qz_start_page", nullptr,
                               kBarFlags | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleVar(2);
  // Behind the panels and the floating command line, as the canvas it stands in for.
  ImGui::BringWindowToDisplayBack(ImGui::GetCurrentWindow());
  if (!open) {
    ImGui::End();
    return;
  }
  observe_current_window(app.control, "Start Page", "page");
  const Palette palette = theme_palette();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const float x1 = x + width, y1 = y + height;
  list->AddRectFilled({x, y}, {x + kSidebarWidth, y1}, packed(palette[kStartSidebarFill]));
  list->AddRectFilled({x + kSidebarWidth, y}, {x1, y1}, packed(palette[kStartMainFill]));
  text_left_middle(list, 28, x + kPageLeft, y + 70, palette[kStartText], tr(std::string_view("Quodra")));
  text_left_middle(list, 11.5f, x + kPageLeft, y + 98, palette[kStartFaintText],
                   tr_fill("Version {version}", {{"version", version}}));

  std::optional<std::string_view> action;
  ImGui::PushID("start");
  const auto actions = start_actions(app.session.settings.measureinit);
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const ImVec2 min{x + kPageLeft, y + kButtonTop + kButtonStep * static_cast<float>(i)};
    bool hovered = false;
    if (click_area(app, actions[i].id.data(), min, {kButtonWidth, kButtonHeight}, std::string(actions[i].caption),
                   "button", hovered))
      action = actions[i].id;
    // The painter centres a 1-point outline half a point inside the corners it is given,
    // which lays it on the rectangle's edge pixels.
    list->AddRect(min, {min.x + kButtonWidth, min.y + kButtonHeight},
                  packed(palette[hovered ? kStartText : kStartSecondText]), 2);
    text_left_middle(list, 12.5f, min.x + 16, min.y + kButtonHeight / 2, palette[kStartText], tr(actions[i].caption));
  }
  ImGui::PopID();

  const float left = x + kListLeft;
  list->AddText(ImGui::GetFont(), 22, {left, y + 40}, packed(palette[kStartText]), tr("Recent"));
  const float row_width = recent_row_width(x, x1);
  std::optional<std::string> chosen;
  ImGui::PushID("recent");
  for (std::size_t k = 0; k < recent_files.size(); ++k) {
    const std::string& path = recent_files[k];
    const ImVec2 min{left, y + kRowTop + kRowStep * static_cast<float>(k)};
    ImGui::PushID(static_cast<int>(k));
    bool hovered = false;
    if (click_area(app, "row", min, {row_width, kRowHeight}, path, "listitem", hovered)) chosen = path;
    if (hovered) {
      list->AddRectFilled(min, {min.x + row_width, min.y + kRowHeight},
                          packed(straight_alpha(icon_tint(palette[kStartRowHover], 0.5f))), 2);
      ImGui::SetTooltip("%s", path.c_str());
    }
    ImGui::PopID();
    // Long names and paths are cut at the row's edge.
    list->PushClipRect({min.x + 2, min.y + 2}, {min.x + row_width - 2, min.y + kRowHeight - 2}, true);
    text_left_middle(list, 12.5f, min.x + 10, min.y + 13, palette[kStartText], recent_file_name(path));
    text_left_middle(list, 11.5f, min.x + 10, min.y + 30, palette[kStartFaintText], path);
    list->PopClipRect();
  }
  ImGui::PopID();
  if (recent_files.empty()) {
    const float cx = (left + x1) / 2, cy = (y + 40 + y1) / 2;
    text_centred(list, 18, cx, cy, palette[kStartText], tr(std::string_view("There is nothing here yet.")));
    text_centred(list, 12.5f, cx, cy + 26, palette[kStartSecondText],
                 tr(std::string_view("To get started, create or open a drawing.")));
  }
  ImGui::End();

  // What the click asks for runs once the page is drawn; a row opens its drawing (or
  // switches to it when it is open already).
  if (chosen) open_file_from_ui(app, *chosen);
  else if (action) carry_out_start_action(app, *action);
}

void install_start_page(AppState& app, std::string version, const std::vector<std::string>& recent_files) {
  app.services.start_page = [version = std::move(version), &recent_files](AppState& a, float x, float y, float w,
                                                                          float h) {
    show_start_page(a, x, y, w, h, version, recent_files);
  };
}

}  // namespace quodra::ui
