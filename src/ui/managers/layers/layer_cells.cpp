/*
 * Paints the cells of the layer grid at the toolkit's cursor and reports what the user did with
 * them. The linetype and lineweight cells share one pattern: an invisible button takes the room
 * and the clicks, then a sample and a clipped name are drawn over its rectangle. They only return
 * clicks, leaving the caller to open a list. The viewport colour cell instead queues its command
 * itself.
 */
#include "ui/look/small_rows.h"
#include "ui/managers/layers/layer_cells.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/properties/row_widgets.h"
#include "ui/pickers/colour_picker.h"

namespace quodra::ui {

namespace {

// Rounds to the nearest whole value and clamps before the cast, since converting a float outside
// the target's range is undefined. 255 at 0.5 gives 127.5, then 128.
std::uint8_t scaled_channel(std::uint8_t v, float f) {
  return static_cast<std::uint8_t>(std::clamp(std::floor(v * f + 0.5f), 0.0f, 255.0f));
}

// A cell of the given size at the cursor that senses clicks, filled with the hover colour
// at half strength while the pointer is over it.
CellResponse hover_cell(const char* id, float width, Rgba hover, ImVec2& min, ImVec2& max) {
  // The queries below all speak of the last item, so nothing else may be submitted between this
  // button and them. A click counts on the press, not on the release.
  ImGui::InvisibleButton(id, ImVec2(width, kLayerCellHeight));
  CellResponse r{ImGui::IsItemClicked(ImGuiMouseButton_Left), ImGui::IsItemHovered()};
  min = ImGui::GetItemRectMin();
  max = ImGui::GetItemRectMax();
  if (r.hovered) ImGui::GetWindowDrawList()->AddRectFilled(min, max, packed(scaled_rgba(hover, 0.5f)), 2);
  return r;
}

// The cells' texts are set a little smaller than the toolkit's own.
constexpr float kCellTextSize = 12.5f;

// Measures with the font and size clipped_text draws with, so the two agree on whether a name
// fits. The end pointer is passed because a string_view need not end in a null.
ImVec2 cell_text_size(std::string_view text) {
  return ImGui::GetFont()->CalcTextSizeA(kCellTextSize, FLT_MAX, 0, text.data(), text.data() + text.size());
}

void clipped_text(ImDrawList* list, float x, const ImVec2& min, const ImVec2& max, Rgba colour, std::string_view text) {
  const float h = kCellTextSize;
  // Intersected with the clip already in force, so a cell scrolled partly out of the grid does not
  // draw beyond it.
  list->PushClipRect(min, max, true);
  list->AddText(ImGui::GetFont(), kCellTextSize, ImVec2(x, (min.y + max.y - h) / 2), packed(colour), text.data(),
                text.data() + text.size());
  list->PopClipRect();
}


}  // namespace

Rgba scaled_rgba(Rgba c, float f) {
  return {scaled_channel(c.r, f), scaled_channel(c.g, f), scaled_channel(c.b, f), scaled_channel(c.a, f)};
}

const doc::Linetype* find_linetype(std::span<const doc::Linetype> linetypes, std::string_view name) {
  // The first match wins. The pointer refers into the caller's span and is good only as long as
  // that is.
  for (const doc::Linetype& lt : linetypes)
    if (base::ascii_iequal(lt.name, name)) return &lt;
  return nullptr;
}

CellResponse linetype_cell(float width, Rgba hover, Rgba text, std::span<const doc::Linetype> linetypes,
                           const doc::Layer& layer) {
  ImVec2 min, max;
  const CellResponse r = hover_cell("lpm_lt_cell", width, hover, min, max);
  observe_item_here(layer.linetype, "combobox");
  ImDrawList* list = ImGui::GetWindowDrawList();
  // The sample takes 3 to 33 from the left edge and the name starts at 38, which is why the cut
  // test below compares with width - 38: in a cell 120 wide, a name over 82 gets the hover text.
  linetype_sample(list, min.x + 3, min.y, min.x + 33, max.y, find_linetype(linetypes, layer.linetype), packed(text));
  clipped_text(list, min.x + 38, min, max, text, layer.linetype);
  if (r.hovered && cell_text_size(layer.linetype).x > width - 38)
    ImGui::SetTooltip("%s", layer.linetype.c_str());
  return r;
}

CellResponse lineweight_cell(Rgba hover, Rgba text, const doc::Lineweight& lineweight) {
  ImVec2 min, max;
  const CellResponse r = hover_cell("lpm_lw_cell", 100, hover, min, max);
  observe_item_here(tr_string(doc::lineweight_display_name(lineweight)), "combobox");
  ImDrawList* list = ImGui::GetWindowDrawList();
  const float y = (min.y + max.y) / 2;
  list->AddLine(ImVec2(min.x + 3, y), ImVec2(min.x + 25, y), packed(text), lineweight_stroke_width(lineweight));
  // The temporary name lives until the end of this statement, so the pointer taken from it holds
  // for the whole call.
  clipped_text(list, min.x + 30, min, max, text, tr(doc::lineweight_display_name(lineweight).c_str()));
  return r;
}

void color_plot_style_cell(std::uint8_t color_number, Rgba text) {
  const std::string label = fmt::format("Color_{}", color_number);
  const ImVec2 size = cell_text_size(label);
  // Read before the Dummy, which moves the cursor on. The text is drawn at this saved place.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(std::max(110.0f, size.x), kLayerCellHeight));
  // A drawn text has no id: each row's is listed under one of its own.
  observe_last_item_as_here(ImGui::GetID("lpm_ps_text"), label, "text");
  ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), kCellTextSize, ImVec2(at.x, at.y + (kLayerCellHeight - size.y) / 2),
                                      packed(text), label.c_str());
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Color-dependent plot styles: each layer plots by its color"));
}

void viewport_color_cell(const doc::Layer& layer, const std::optional<doc::Color>& override_color,
                         const ActiveViewportView& viewport, PendingCommands& pending) {
  const std::string handle = handle_hex(viewport.handle);
  // Queues one change for this viewport and layer: a colour name sets the override, null removes
  // it. The last two values name the layer and the cell at which a refusal is shown.
  auto colors = [&](nlohmann::json value) {
    nlohmann::json params{{"handle", handle}, {"colors", nlohmann::json::object()}};
    params["colors"][layer.name] = std::move(value);
    pending.push_back({"vplayer", std::move(params), layer.name, "vpColor"});
  };
  const doc::Color shown = override_color.value_or(layer.color);
  if (auto picked = color_swatch_label("lpm_vpcolor", shown, false, 96)) colors(doc::color_display_name(*picked));
  // Without an override there is nothing to remove, so the button is left out.
  if (override_color) {
    ImGui::SameLine(0, 4);
    if (gui::SmallButton("\xC3\x97##vp_clear")) colors(nullptr);  // ×
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Remove the viewport override"));
  }
}

bool layer_text_field(const char* id, const char* hint, std::string& text, float width) {
  ImGui::SetNextItemWidth(width);
  edit_text_field(id, text, ImGuiInputTextFlags_AutoSelectAll, hint);
  // Both queries refer to the field just submitted, so no item may come between them and it.
  return ImGui::IsItemActive() || ImGui::IsItemDeactivated();
}

}  // namespace quodra::ui
