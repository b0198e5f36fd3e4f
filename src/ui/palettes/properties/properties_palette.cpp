/*
 * Draws the palette and runs its edits in two steps, every frame. Rows only write their edits into
 * slots while they are drawn; once the rows are finished, the filled slots are run as commands.
 * The header row has slots of its own, run before the other rows are drawn. A scope number
 * computed from the document and selection ties a message beside a row to the state it was made
 * in.
 */
#include "ui/palettes/properties/properties_palette.h"

#include <imgui.h>

#include <cfloat>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/menus/shortcut_menus.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/panel_title.h"
#include "ui/palettes/properties/current_rows.h"
#include "ui/palettes/properties/header_row.h"
#include "ui/palettes/properties/palette_records.h"
#include "ui/palettes/properties/row_refusal.h"
#include "ui/palettes/properties/row_widgets.h"
#include "ui/palettes/properties/selection_body.h"
#include "ui/palettes/properties/selection_summary.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using nlohmann::json;


void title_band(bool properties_all) {
  const Palette pal = theme_palette();
  const dock::ScreenRect band = panel_title("Properties");
  const ImVec2 min(band.min_x, band.min_y), max(band.max_x, band.max_y);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The All/My indicator: a track with the chosen half lit. It only shows the setting.
  const ImVec2 track_min(max.x - 120, min.y + 4), track_max(max.x - 50, min.y + 22);
  dl->AddRectFilled(track_min, track_max, packed(pal[9]), 3);
  const float half = (track_max.x - track_min.x) / 2;
  // The track is 70 wide, so each half is 35. With the band's right edge at 400 it spans 280 to
  // 350, and the lit part starts at 280 for All or 315 for My.
  const float lit_x = properties_all ? track_min.x : track_min.x + half;
  dl->AddRectFilled(v2(lit_x, track_min.y), v2(lit_x + half, track_max.y), packed(pal[12]), 3);
  const auto centred = [&](float left, const char* text, Rgba colour) {
    constexpr float kLabelSize = 11.5f;
    // Measured at the size the text is drawn with; measuring at the window's current font size
    // would put the label off centre. A label 15 wide in a half of 35 starts 10 in.
    const ImVec2 size = ImGui::GetFont()->CalcTextSizeA(kLabelSize, FLT_MAX, 0, text);
    dl->AddText(ImGui::GetFont(), kLabelSize,
                v2(left + (half - size.x) / 2, track_min.y + (track_max.y - track_min.y - size.y) / 2),
                packed(colour), text);
  };
  centred(track_min.x, tr("All"), pal[palette_index::kText]);
  centred(track_min.x + half, tr("My"), pal[22]);
  // The button below moves the layout cursor. Restoring this position afterwards lets the rows
  // start under the band instead of under the button.
  const ImVec2 after = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(v2(track_min.x + half, track_min.y));
  ImGui::PushID("prop_my");
  // Serves only as a hover area for the tooltip; its click result is dropped.
  ImGui::InvisibleButton("##my", v2(half, track_max.y - track_min.y));
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("My properties: not available yet"));
  ImGui::PopID();
  ImGui::SetCursorScreenPos(after);
}

// The selection and document a refusal belongs to.
std::uint64_t refusal_scope(const engine::DocumentSlot& document) {
  // Unsigned arithmetic, so the products may wrap without harm. The cost does not grow with the
  // selection: only its size and its first and last entries are mixed in.
  std::uint64_t h = document.id * 0x9E3779B97F4A7C15ull ^ document.selection.size();
  // front() and back() need a non-empty selection; with none, the document and the zero count
  // alone make the scope.
  if (!document.selection.empty())
    h ^= document.selection.front().value * 31 + document.selection.back().value * 0x100000001B3ull;
  return h;
}

// Runs one edit. A refusal reaches the user through the command runner's own report in
// the history, so nothing more is said beside the row; a success clears what was.
bool run_edit(AppState& app, std::string_view id, const base::JsonValue& params) {
  // On failure an earlier message beside a row stays in place.
  if (!run_command_from_ui(app, id, params)) return false;
  clear_row_refusal();
  return true;
}

}  // namespace

json absolute_rotation_degrees(double shown_degrees, const engine::AngleSettings& angles) {
  const double v = shown_degrees * std::numbers::pi / 180;
  // The base angle is in radians, so the shown angle is converted first. With a base of 90
  // degrees, a shown 30 gives 120, or 60 when the drawing measures clockwise.
  double a = angles.clockwise ? angles.angbase - v : angles.angbase + v;
  // fmod keeps the sign of its first argument, so the result lies within one turn either side of
  // zero and a single addition makes it non-negative. A base of 90 and a shown 120 clockwise give
  // -30, then 330.
  a = std::fmod(a, 2 * std::numbers::pi);
  if (a < 0) a += 2 * std::numbers::pi;
  const double degrees = a * 180 / std::numbers::pi;
  // Infinite or NaN input ends up as NaN here, and the caller gets a JSON null.
  if (!std::isfinite(degrees)) return nullptr;
  // A tiny negative angle plus a full turn can round to exactly 360, which is folded back to 0 to
  // keep the range half-open.
  return degrees >= 360 ? 0.0 : degrees;
}

void apply_selection_edits(AppState& app, PropertyEditSlots& slots, const engine::AngleSettings& angles,
                           std::uint64_t scope, const std::string& row) {
  if (slots.object_params) {
    json& p = slots.object_params->get();
    // The slot is rewritten in place from shown to absolute degrees, so the same slots must not be
    // applied twice. A rotation that is not a number passes through unchanged.
    if (p.is_object() && p.contains("rotation") && p["rotation"].is_number())
      p["rotation"] = absolute_rotation_degrees(p["rotation"].get<double>(), angles);
    // A refusal is in the history already. A value no selected object takes comes back
    // as ignored, not as a failure, and is said nowhere else: it is said beside the row,
    // so that it does not look like success.
    if (auto r = run_command_from_ui(app, "properties.set", *slots.object_params)) {
      const json& out = r->get();
      // The checks go from outer to inner because operator[] on a const JSON object requires the
      // key to exist. An absent or empty "ignored" counts as success.
      if (out.is_object() && out.contains("ignored") && out["ignored"].is_array() && !out["ignored"].empty())
        set_row_refusal({scope, row, tr_fill("{property}: that value can't be used here.", {{"property", tr(row)}})});
      else clear_row_refusal();
    }
  }
  if (slots.attribute_params) run_edit(app, "properties.set", *slots.attribute_params);
  if (slots.viewport_params) run_edit(app, "viewport.set", *slots.viewport_params);
  if (slots.described) {
    std::expected<base::JsonValue, std::string> r = run_command_from_ui(app, "properties.set", slots.described->params);
    if (r) {
      const json& out = r->get();
      // Here an ignored value is echoed to the session under the edit's own label, not set beside
      // the row.
      if (out.is_object() && out.contains("ignored") && out["ignored"].is_array() && !out["ignored"].empty())
        engine::session_echo(app.session, tr_fill("{property}: that value can't be used here.",
                                                  {{"property", tr(slots.described->label)}}));
      else clear_row_refusal();
    }
  }
  report_invalid_number(app, slots.invalid_text);
  if (slots.dynamic_params) run_edit(app, "blocks.reference.set", *slots.dynamic_params);
}

// The scope and row go unnamed because nothing here uses them.
void apply_current_edits(AppState& app, PropertyEditSlots& slots, std::uint64_t, const std::string&) {
  if (slots.pending_command) run_edit(app, slots.pending_command->id, slots.pending_command->params);
  report_invalid_number(app, slots.invalid_text);
}

void show_properties_palette(AppState& app, const UiState& ui) {
  ImGui::PushID("properties_palette");
  title_band(ui.properties_all);
  engine::DocumentSlot* document = app.session.current_document();
  if (!document || !document->drawing) {
    ImGui::PopID();
    return;
  }
  // Taken before any command of this frame runs, so a refusal is filed under the selection the
  // rows were drawn for.
  const std::uint64_t scope = refusal_scope(*document);
  keep_row_refusal_for(scope);
  const SelectionSummary& selection = cached_selection_summary(document->drawing, document->selection);

  PropertyEditSlots header_slots;
  {
    // The inner block ends the tracking before the header's commands run.
    TrackedRowEdits observed(header_slots, &app);
    selection_tools_row(app, selection_header_text(selection), selection.total, selection.groups,
                        app.session.settings.pickadd ? 1 : 0, header_slots);
  }
  if (header_slots.header_command)
    (void)run_command_from_ui(app, header_slots.header_command->id, header_slots.header_command->params);
  if (header_slots.header_start) start_command_from_ui(app, *header_slots.header_start);
  ImGui::Dummy(v2(1, 4));

  // The header may have changed the document list or the selection; the rows show what
  // the frame began with and the next frame shows the change.
  PropertyEditSlots slots;
  // Declared outside the block because the tracker, which knows the last row, is gone by the time
  // the edits are applied.
  std::string row;
  {
    TrackedRowEdits tracked(slots, &app);
    if (!selection.handles.empty()) show_selection_rows(app, *document, selection, slots);
    else show_current_rows(app, *document, slots);
    row = tracked.last_row();
  }
  // Must test the same condition as the drawing above, so that slots filled by the selection rows
  // reach the function that handles them.
  if (!selection.handles.empty())
    apply_selection_edits(app, slots, engine::angle_settings(selection.drawing->header), scope, row);
  else
    apply_current_edits(app, slots, scope, row);
  ImGui::PopID();
}

void properties_panel_host(AppState& app, const UiState& ui, float left, float top, float right, float bottom) {
  // Written as negated comparisons so that NaN edges are turned away along with empty or inverted
  // regions.
  if (!(right > left) || !(bottom > top)) return;
  std::optional<std::string> picked;
  if (begin_panel_body("dock-properties", {left, top, right, bottom})) {
    observe_current_window(app.control, "Properties", "panel");
    show_properties_palette(app, ui);
    picked = show_window_shortcut_menu(app, "properties_menu", [&] { return palette_menu(app); });
  }
  // ImGui wants EndChild even when the child reports that it is not visible, hence its place
  // outside the condition. The chosen menu action waits until the child is closed.
  ImGui::EndChild();
  if (picked) run_menu_action(app, *picked);
}

}  // namespace quodra::ui
