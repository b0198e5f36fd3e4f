/*
 * Lays out the linetype table and works out where a pattern's strokes fall. The geometry is kept
 * apart from the painting: linetype_sample_marks does plain arithmetic and returns positions, and
 * draw_sample puts them on the window's draw list. The table body writes through two references: a
 * click changes the selection at once, while a double click fills the slot for the caller to run.
 */
#include "ui/managers/linetypes/linetype_list.h"

#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

constexpr int kMaxSampleSteps = 400;

void draw_sample(std::span<const double> dashes, Rgba colour) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy({kSampleWidth, kSampleHeight});
  const float mid = at.y + kSampleHeight / 2;
  const SampleMarks marks = linetype_sample_marks(dashes, at.x, kSampleWidth);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (const auto& [from, to] : marks.dashes) draw->AddLine({from, mid}, {to, mid}, packed(colour), 1.5f);
  for (float x : marks.dots) draw->AddCircleFilled({x, mid}, 1.5f, packed(colour));
}

}  // namespace

SampleMarks linetype_sample_marks(std::span<const double> dashes, float left, float width) {
  SampleMarks marks;
  const float right = left + width;
  double total = 0;
  for (double d : dashes) total += std::fabs(d);
  // A zero or non-finite total would make the scale below useless, so such patterns become one
  // full-width line.
  if (dashes.empty() || !std::isfinite(total) || !(total > 0)) {
    marks.dashes.emplace_back(left, right);
    return marks;
  }
  // Two repeats fill the width: {1, -1} over 120 points has a total of 2, so k is 30 and each
  // element is 30 points long.
  const double k = width / (2 * total);
  double x = left;
  for (int step = 0; step < kMaxSampleSteps && x < right; ++step) {
    const double d = dashes[static_cast<std::size_t>(step) % dashes.size()];
    const double length = std::fabs(d) * k;
    if (d > 0) marks.dashes.emplace_back(static_cast<float>(x), static_cast<float>(std::min<double>(x + length, right)));
    if (d == 0) marks.dots.push_back(static_cast<float>(x));
    // Moves on by at least one point, so zeros and tiny elements cannot stall the walk; a dash of
    // 0.2 points still advances 1.
    x += std::max(length, 1.0);
  }
  return marks;
}

void linetype_list_body(AppState& app, const LinetypeListView& view, std::string& selected, PageCommandSlot& slot) {
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {8, 2});
  if (!ImGui::BeginTable("ltmgr_grid", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
    // EndTable may be called only after a BeginTable that returned true, but the style pushed
    // above must be popped either way.
    ImGui::PopStyleVar();
    return;
  }
  const Rgba strong = theme_palette()[palette_index::kAccent];
  for (const char* heading : {"Linetype", "Appearance", "Description"}) {
    ImGui::TableNextColumn();
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(packed(strong)), "%s", tr(heading));
  }
  for (const LinetypeRow& row : view.rows) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    const bool is_current = base::ascii_iequal(row.name, view.current);
    const bool is_selected = base::ascii_iequal(row.name, selected);
    if (is_current) ImGui::PushStyleColor(ImGuiCol_Text, packed(strong));
    ImGui::PushID(row.name.c_str());
    // AllowDoubleClick makes the second press report a click too, which the double click check
    // below needs.
    const bool clicked = gui::Selectable(row.name.c_str(), is_selected,
                                         ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick);
    ImGui::PopID();
    if (is_current) ImGui::PopStyleColor();
    observe_last_item(app.control, row.name, "row", true, is_selected);
    if (clicked) {
      selected = row.name;
      if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
        slot = PageCommand{"linetype", nlohmann::json{{"current", row.name}}};
    }
    ImGui::TableNextColumn();
    // ByLayer and ByBlock get no sample; the empty item keeps the cell the same size.
    if (row.name != "ByLayer" && row.name != "ByBlock")
      draw_sample(row.dashes, view.stroke);
    else
      ImGui::Dummy({kSampleWidth, kSampleHeight});
    ImGui::TableNextColumn();
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(packed(view.description)), "%s", row.description.c_str());
  }
  ImGui::EndTable();
  ImGui::PopStyleVar();
}

}  // namespace quodra::ui
