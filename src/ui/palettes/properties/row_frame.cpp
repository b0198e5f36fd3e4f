#include "ui/palettes/properties/row_frame.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/properties/row_contents.h"
#include "ui/palettes/properties/row_refusal.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {
// Refused input stands out in the same red on every theme.
constexpr Rgba kRefusalColour{0xE0, 0x5A, 0x4E, 255};
// Band titles are set a little smaller than the labels.
constexpr float kSectionTitleFontSize = 11.5f;
}  // namespace

std::vector<std::string_view> property_label_lines(std::string_view text, float wrap_width) {
  std::vector<std::string_view> lines;
  ImFont* font = ImGui::GetFont();
  const float scale = kLabelFontSize / font->FontSize;
  const char* p = text.data();
  const char* end = text.data() + text.size();
  while (p < end) {
    const char* cut = font->CalcWordWrapPositionA(scale, p, end, wrap_width);
    if (cut == p) cut = p + 1;  // a glyph wider than the column still advances
    const char* line_end = cut;
    if (const char* nl = static_cast<const char*>(memchr(p, '\n', static_cast<std::size_t>(cut - p)))) line_end = nl;
    std::string_view line(p, static_cast<std::size_t>(line_end - p));
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    lines.push_back(line);
    p = line_end;
    while (p < end && (*p == ' ' || *p == '\n')) ++p;
  }
  return lines;
}

void property_row(std::string_view label, Rgba label_colour, const RowEditor& editor) {
  const std::string_view text = tr(label);
  const std::vector<std::string_view> lines = property_label_lines(text, kLabelWrapWidth);
  ImFont* font = ImGui::GetFont();
  const float line_h = kLabelFontSize;
  const float text_h = line_h * static_cast<float>(lines.size());
  const float h = std::max(text_h, kMinRowHeight);

  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::BeginGroup();
  // The cell senses hovering only. The editor's widgets live in the scope of the row's
  // label, so that their edit state follows the row when rows above it come and go.
  ImGui::PushID(label.data(), label.data() + label.size());
  const ImGuiID cell_id = ImGui::GetID("##label");
  const ImRect cell(origin, v2(origin.x + kLabelColumnWidth, origin.y + h));
  ImGui::ItemSize(cell);
  ImGui::ItemAdd(cell, cell_id, nullptr, ImGuiItemFlags_NoNav);
  TrackedRowEdits* tracked = TrackedRowEdits::current();
  // The caption a screen reader reads for the row's widgets, in the interface language.
  if (tracked && tracked->app()) observe_last_item(tracked->app()->control, std::string(text), "label");
  ImDrawList* dl = ImGui::GetWindowDrawList();
  float y = (cell.Min.y + cell.Max.y) / 2 - text_h / 2;
  for (std::string_view line : lines) {
    const float w = font->CalcTextSizeA(kLabelFontSize, FLT_MAX, 0, line.data(), line.data() + line.size()).x;
    dl->AddText(font, kLabelFontSize, v2(cell.Max.x - kLabelRightGap - w, y), packed(label_colour), line.data(),
                line.data() + line.size());
    y += line_h;
  }
  // The editor is placed by hand beside the cell rather than on the cell's line, whose
  // height would add its offset below the row.
  ImGui::SetCursorScreenPos(v2(origin.x + kLabelColumnWidth, origin.y + (h - 20) / 2));
  ImGui::BeginGroup();
  if (tracked) tracked->before_editor(cell_id);
  if (editor) editor(cell_id);
  if (tracked) tracked->after_editor(label);
  ImGui::EndGroup();
  ImGui::PopID();
  ImGui::EndGroup();
  if (const std::optional<RowRefusal>& refused = row_refusal(); refused && refused->row == label) {
    // The refusal under the editor, wrapped to its width.
    ImGui::SetCursorScreenPos(v2(origin.x + kLabelColumnWidth, ImGui::GetCursorScreenPos().y));
    const float wrap = std::max(ImGui::GetContentRegionAvail().x - kLabelRightGap, 40.0f);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
    ImGui::PushStyleColor(ImGuiCol_Text, packed(kRefusalColour));
    ImGui::TextUnformatted(refused->message.c_str());
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
  }
}

void property_section_band(Rgba fill, Rgba text_colour, std::string_view title) {
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const ImVec2 min = ImGui::GetCursorScreenPos();
  ImGui::Dummy(v2(width, 20));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(v2(min.x + 6, min.y + 1), v2(min.x + width - 6, min.y + 19), packed(fill), 2);
  const std::string_view t = tr(title);
  dl->AddText(ImGui::GetFont(), kSectionTitleFontSize, v2(min.x + 12, min.y + 10 - kSectionTitleFontSize / 2),
              packed(text_colour), t.data(), t.data() + t.size());
}

void geometry_value_row(std::string_view label, std::string_view key, std::string_view value_text,
                        std::span<const std::string> handles, PropertyEditSlots& slots) {
  const std::string value(value_text);
  property_row(label, theme_palette()[palette_index::kSecondaryText],
               [&](std::uint32_t) { distance_value_field(value, key, handles, slots); });
}

}  // namespace quodra::ui
