/*
 * Draws a small box with the current annotation scale's name and, on a click, a popup list for
 * choosing another scale or opening the scale list editor. The control is laid out from its right
 * edge and returns where the next item to its left may end. The list only records what was picked;
 * the control acts on it after the popup has been closed off, through the same command route as
 * other user actions. Each item is also reported to the observing side right after it is made,
 * since that call refers to the last item.
 */
#include "ui/bars/anno_scale_control.h"

#include <imgui.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "doc/anno_scales.h"
#include "engine/annotation/annotation_scales.h"
#include "engine/session/session.h"
#include "ui/bars/bar_popups.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/menus/popup_lists.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

// Used as the translation key for both the visible label and the observed name, so the two agree.
constexpr const char* kScaleListEntry = "Scale List...";

// Sets the scale through the setvar command and shows its error in the status line if it fails.
void make_anno_scale_current(AppState& app, const std::string& name) {
  if (auto r = run_command_from_ui(app, "setvar", nlohmann::json{{"name", "CANNOSCALE"}, {"value", name}}); !r)
    set_status_message(app, r.error());
  // Annotative objects show the new scale's representation.
  if (engine::DocumentSlot* slot = app.session.current_document()) ++slot->display_generation;
}

}  // namespace

// `chosen` and `open_list` are written only on a click, so the caller must set them to "nothing
// picked" beforehand.
void annotation_scale_choice_list(AppState& app, std::span<const std::string> names, std::string_view current,
                                  std::optional<std::string>& chosen, bool& open_list) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The index serves as the ID, so entries with equal names remain separate items.
    ImGui::PushID(static_cast<int>(i));
    const bool is_current = base::ascii_iequal(names[i], current);
    if (gui::Selectable(names[i].c_str(), is_current)) chosen = names[i];
    observe_last_item(app.control, names[i], "listitem", true, is_current);
    ImGui::PopID();
  }
  ImGui::Separator();
  if (gui::Selectable(tr(kScaleListEntry))) open_list = true;
  observe_last_item(app.control, tr_string(kScaleListEntry), "listitem");
  if (chosen || open_list) ImGui::CloseCurrentPopup();
}

float anno_scale_control(AppState& app, float right_x, float mid_y) {
  const engine::DocumentSlot* slot = app.session.current_document();
  // With nothing to show, the edge comes back unchanged and the control takes no room in the bar.
  if (!slot || !slot->drawing || slot->block_editor_open) return right_x;
  const doc::Drawing& d = *slot->drawing;
  const std::string current = doc::current_anno_scale(d).name;
  const Palette palette = theme_palette();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImFont* font = ImGui::GetFont();
  const ImVec2 text = font->CalcTextSizeA(kTextSmallSize, FLT_MAX, 0, current.c_str());
  const float label_width = std::min(text.x, kAnnoScaleLabelMax);
  // The 22 points are 6 before the label and 16 after it for the chevron. A name wider than the
  // limit is cut by the clip rectangle below.
  const float left = right_x - (label_width + 22), top = mid_y - 9, bottom = mid_y + 9;

  ImGui::PushID("anno_scale");
  ImGui::SetCursorScreenPos(ImVec2(left, top));
  // The button comes before the painting because the fill colour depends on its hover state. Draw
  // list calls add no items, so it is still the last item for the observation and hover text
  // further down.
  const bool clicked = ImGui::InvisibleButton("box", ImVec2(right_x - left, bottom - top));
  const bool hovered = ImGui::IsItemHovered();
  dl->AddRectFilled(ImVec2(left, top), ImVec2(right_x, bottom),
                    packed(straight_alpha(hovered ? palette[13] : scaled_colour(palette[12], 0.5f))), 3);
  dl->PushClipRect(ImVec2(left + 6, top), ImVec2(left + 6 + label_width, bottom), true);
  dl->AddText(font, kTextSmallSize, ImVec2(left + 6, mid_y - text.y / 2), packed(palette[20]), current.c_str());
  dl->PopClipRect();
  const ImU32 chevron = packed(palette[21]);
  const float cx = right_x - 9, cy = mid_y + 1.5f;
  dl->AddLine(ImVec2(cx - 3, cy - 3), ImVec2(cx, cy), chevron, 1.2f);
  dl->AddLine(ImVec2(cx, cy), ImVec2(cx + 3, cy - 3), chevron, 1.2f);
  observe_last_item(app.control, tr_string("Annotation scale"), "combobox");
  item_hover_text(tr("Annotation scale"));

  std::optional<std::string> chosen;
  bool edit_list = false;
  ImGui::SetNextWindowSize(ImVec2(170, 0));
  if (begin_anchored_popup("anno_scale_list", clicked)) {
    const std::vector<std::string> names = engine::annotation_scale_names(d.scales);
    // A drawing may hold many scales: past 360 points the list scrolls.
    scroll_list_360([&] { annotation_scale_choice_list(app, names, current, chosen, edit_list); });
    ImGui::EndPopup();
  }
  ImGui::PopID();
  // The commands run only now, when the drawing behind `d` is no longer read in this frame's
  // control, because they may change it.
  if (chosen) make_anno_scale_current(app, *chosen);
  if (edit_list) start_command_from_ui(app, "scalelistedit");
  // Leaves a gap of 6 points before the neighbour on the left.
  return left - 6;
}

}  // namespace quodra::ui
