/*
 * Turns the viewport in use into two clickable controls, a padlock and a scale box, and turns
 * clicks on them into `viewport.set` commands; the drawing itself is only read here. One table of
 * scales feeds both the popup's rows and the label on the box, so a scale picked from the list
 * shows under a name from that table. Which viewport is meant is worked out afresh in each frame
 * from the session's current document, before anything is drawn.
 */
#include "ui/bars/viewport_controls.h"

#include <imgui.h>

#include <array>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "ui/bars/bar_popups.h"
#include "ui/look/command_icons.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

// Length of the metric block at the front of `kScales`, where `viewport_scale_list` cuts the
// table. A metric row added or removed must change this number too, or the short list loses 100:1
// or gains an architectural row.
constexpr std::size_t kMetricScales = 20;

// clang-format off
constexpr std::array<ScaleEntry, 43> kScales = {{
    {"1:1", 1.0}, {"1:2", 1.0 / 2}, {"1:4", 1.0 / 4}, {"1:5", 1.0 / 5}, {"1:8", 1.0 / 8}, {"1:10", 1.0 / 10},
    {"1:16", 1.0 / 16}, {"1:20", 1.0 / 20}, {"1:30", 1.0 / 30}, {"1:40", 1.0 / 40}, {"1:50", 1.0 / 50},
    {"1:100", 1.0 / 100}, {"1:200", 1.0 / 200}, {"1:500", 1.0 / 500}, {"1:1000", 1.0 / 1000},
    {"2:1", 2.0}, {"4:1", 4.0}, {"8:1", 8.0}, {"10:1", 10.0}, {"100:1", 100.0},
    {"1/128\" = 1'-0\"", 1.0 / 1536}, {"1/64\" = 1'-0\"", 1.0 / 768}, {"1/32\" = 1'-0\"", 1.0 / 384},
    {"1/16\" = 1'-0\"", 1.0 / 192}, {"3/32\" = 1'-0\"", 1.0 / 128}, {"1/8\" = 1'-0\"", 1.0 / 96},
    {"3/16\" = 1'-0\"", 1.0 / 64}, {"1/4\" = 1'-0\"", 1.0 / 48}, {"3/8\" = 1'-0\"", 1.0 / 32},
    {"1/2\" = 1'-0\"", 1.0 / 24}, {"3/4\" = 1'-0\"", 1.0 / 16}, {"1\" = 1'-0\"", 1.0 / 12},
    {"1-1/2\" = 1'-0\"", 1.0 / 8}, {"3\" = 1'-0\"", 1.0 / 4}, {"6\" = 1'-0\"", 1.0 / 2},
    {"1'-0\" = 1'-0\"", 1.0},
    {"1\" = 10'-0\"", 1.0 / 120}, {"1\" = 20'-0\"", 1.0 / 240}, {"1\" = 30'-0\"", 1.0 / 360},
    {"1\" = 40'-0\"", 1.0 / 480}, {"1\" = 50'-0\"", 1.0 / 600}, {"1\" = 60'-0\"", 1.0 / 720},
    {"1\" = 100'-0\"", 1.0 / 1200},
}};
// clang-format on

// Padlock icons of the command icon painter.
constexpr std::uint16_t kIconLocked = 90;
constexpr std::uint16_t kIconUnlocked = 91;

// Three decimals at most, half away from zero; a whole number without a point.
std::string three_decimals(double v) {
  // 1428.5714 becomes 1428571 and then 1428.571.
  const double r = std::round(v * 1000) / 1000;
  // A whole result is printed as an integer, so 3.0 reads "3". The bound of 1e15 keeps the cast
  // within the range of `long long`; larger values are formatted as doubles.
  if (r == std::floor(r) && std::fabs(r) < 1e15) return fmt::format("{}", static_cast<long long>(r));
  return fmt::format("{}", r);
}

// A refusal shows as the status message; the controls stay as they were.
void set_viewport(AppState& app, const nlohmann::json& params) {
  if (auto r = run_command_from_ui(app, "viewport.set", params); !r) set_status_message(app, r.error());
}

}  // namespace

std::vector<ScaleEntry> viewport_scale_list(bool metric_only) {
  // The entries are copied, but their labels view string literals and stay valid after the
  // returned vector is gone.
  return {kScales.begin(), metric_only ? kScales.begin() + kMetricScales : kScales.end()};
}

void viewport_scale_choice_list(AppState& app, bool metric_only, double current, std::optional<double>& chosen) {
  for (const ScaleEntry& e : viewport_scale_list(metric_only)) {
    const std::string item(e.label);
    // The tolerance is relative, so 1/1200 is matched as strictly as 100. A `current` of 0 makes
    // it 0 and selects no row, since the listed scales are all above 0. In the full list, rows of
    // equal scale such as 1:1 and 1'-0" = 1'-0" are selected together.
    const bool selected = std::fabs(e.scale - current) <= 0.000001 * std::fabs(current);
    if (gui::Selectable(item.c_str(), selected)) {
      chosen = e.scale;
      // Acts on the popup being drawn, so the caller must be between `BeginPopup` and `EndPopup`.
      // The loop goes on, and the remaining rows are still drawn in this frame.
      ImGui::CloseCurrentPopup();
    }
    observe_last_item(app.control, item, "listitem", true, selected);
  }
}

std::string viewport_scale_label(double scale, bool metric_only) {
  // Zero, negatives, infinities and NaN end here, which leaves a positive, finite divisor for the
  // "1:n" form below.
  if (!std::isfinite(scale) || !(scale > 0)) return "?";
  // The first match wins: 0.5 is named 1:2 even in the full list, where 6" = 1'-0" has the same
  // scale.
  for (const ScaleEntry& e : viewport_scale_list(metric_only))
    if (std::fabs(e.scale - scale) <= 0.000001 * scale) return std::string(e.label);
  if (scale >= 1) return three_decimals(scale) + ":1";
  return "1:" + three_decimals(1 / scale);
}

std::optional<ViewportInUse> status_viewport(const AppState& app) {
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing) return std::nullopt;
  std::optional<doc::Handle> handle = slot->active_viewport_handle;
  // A selection counts only on a paper layout and only when it is a single object; with two
  // viewports selected, neither is in use.
  if (!handle && slot->current_layout && slot->selection.size() == 1) handle = slot->selection.front();
  if (!handle) return std::nullopt;
  // A handle that finds no entity, or one of another kind such as a selected line, leaves `vp`
  // null and so gives no viewport.
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, *handle);
  const auto* vp = e ? (*e)->kind.get_if<doc::Viewport>() : nullptr;
  // The layout's own paper viewport is not one the controls act on.
  if (!vp || vp->id == 1) return std::nullopt;
  // The values are copied, and `show_viewport_controls` goes on drawing from them after a lock
  // click has run its command: the rest of that frame still shows the earlier lock state.
  return ViewportInUse{*handle, vp->height, vp->view_height, vp->locked};
}

float show_viewport_controls(AppState& app, float x, float y) {
  const std::optional<ViewportInUse> in_use = status_viewport(app);
  if (!in_use) return x;
  // `status_viewport` gives a value only for a current document with a drawing, so neither pointer
  // is null here.
  const engine::DocumentSlot& slot = *app.session.current_document();
  const doc::HeaderValue* measurement = doc::header_var(slot.drawing->header, "MEASUREMENT");
  const auto* measurement_int = measurement ? std::get_if<std::int64_t>(measurement) : nullptr;
  // A missing variable, or any value but the integer 1, gives the full list with the architectural
  // and engineering scales.
  const bool metric = measurement_int && *measurement_int == 1;
  // Paper height over the height of model shown: 100 over 200 gives 0.5, labelled 1:2. Without a
  // positive view height the scale is 0, which is labelled "?".
  const double scale = in_use->view_height > 0 ? in_use->paper_height / in_use->view_height : 0.0;
  const Palette palette = theme_palette();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const std::string hex = doc::handle_hex(in_use->handle);

  // The padlock.
  ImGui::PushID("viewport_controls");
  // The padlock covers x − 20 to x − 2, and the scale box ends at x − 24, 4 points further left.
  ImGui::SetCursorScreenPos(ImVec2(x - 20, y - 9));
  const bool lock_clicked = ImGui::InvisibleButton("vp_lock", ImVec2(18, 18));
  if (ImGui::IsItemHovered())
    dl->AddRectFilled(ImVec2(x - 20, y - 9), ImVec2(x - 2, y + 9),
                      packed(straight_alpha(scaled_colour(palette[13], 0.5f))), 3);
  paint_command_icon(dl, x - 18, y - 7, x - 4, y + 7, in_use->locked ? kIconLocked : kIconUnlocked, false);
  const char* lock_tip = in_use->locked ? "Unlock viewport" : "Lock viewport";
  // This describes the item submitted last, so it must come before the scale box's button.
  observe_last_item(app.control, lock_tip, "button");
  item_hover_text(tr(lock_tip));
  if (lock_clicked) set_viewport(app, {{"handle", hex}, {"locked", !in_use->locked}});

  // The scale box and its list.
  const std::string label = viewport_scale_label(scale, metric);
  ImFont* font = ImGui::GetFont();
  const ImVec2 text = font->CalcTextSizeA(kTextSmallSize, FLT_MAX, 0, label.c_str());
  // The box grows leftwards with its label: 6 points before the text and 16 after it, where the
  // chevron is centred 9 points from the right edge.
  const float right = x - 24, left = right - (text.x + 22);
  ImGui::SetCursorScreenPos(ImVec2(left, y - 9));
  const bool box_clicked = ImGui::InvisibleButton("vp_scale", ImVec2(right - left, 18));
  const bool hovered = ImGui::IsItemHovered();
  dl->AddRectFilled(ImVec2(left, y - 9), ImVec2(right, y + 9),
                    packed(straight_alpha(hovered ? palette[13] : scaled_colour(palette[12], 0.5f))), 3);
  dl->AddText(font, kTextSmallSize, ImVec2(left + 6, y - text.y / 2),
              packed(palette[in_use->locked ? 21 : 20]), label.c_str());
  const ImU32 chevron = packed(palette[21]);
  const float cx = right - 9, cy = y + 1.5f;
  dl->AddLine(ImVec2(cx - 3, cy - 3), ImVec2(cx, cy), chevron, 1.2f);
  dl->AddLine(ImVec2(cx, cy), ImVec2(cx + 3, cy - 3), chevron, 1.2f);
  observe_last_item(app.control, "Viewport scale", "combobox", !in_use->locked);
  item_hover_text(tr(in_use->locked ? "Viewport is locked" : "Viewport scale"));
  // A locked viewport's box is still an item, so that hovering can tell why it does not open; only
  // the popup is held back.
  if (box_clicked && !in_use->locked) ImGui::OpenPopup("vp_scale_list");
  // Position and size go to the next window begun, so they must directly precede `BeginPopup`,
  // which uses them up even while the list is closed. The height of 0 fits the rows.
  ImGui::SetNextWindowPos(ImVec2(left, y + 9));
  ImGui::SetNextWindowSize(ImVec2(150, 0));
  if (ImGui::BeginPopup("vp_scale_list")) {
    std::optional<double> chosen;
    viewport_scale_choice_list(app, metric, scale, chosen);
    ImGui::EndPopup();
    // The command waits until the popup's window has ended, so it does not run in the middle of
    // drawing the list.
    if (chosen) {
      set_viewport(app, {{"handle", hex}, {"scale", std::isfinite(*chosen) ? nlohmann::json(*chosen) : nlohmann::json()}});
    }
  }
  ImGui::PopID();
  return left;
}

}  // namespace quodra::ui
