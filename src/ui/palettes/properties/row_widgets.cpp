#include "ui/look/small_rows.h"
#include "ui/palettes/properties/row_widgets.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/utf8.h"
#include "engine/session/session.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/palettes/properties/row_frame.h"
#include "ui/palettes/properties/value_editors.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

constexpr std::size_t kSampleElementLimit = 200;


// Edit buffers of the fields that hold the keyboard, by the caller's key; an entry lives
// from the frame a field takes the keyboard to the frame it gives it up.
std::unordered_map<std::uint32_t, std::string>& edit_buffers() {
  static std::unordered_map<std::uint32_t, std::string> buffers;
  return buffers;
}

}  // namespace

std::vector<SampleMark> linetype_sample_marks(float min_x, float max_x, const doc::Linetype* linetype) {
  const bool usable = linetype && std::any_of(linetype->elements.begin(), linetype->elements.end(),
                                              [](const doc::LinetypeElement& e) { return std::abs(e.length) > 1e-9; });
  if (!usable) return {{SampleMark::Kind::Segment, min_x, max_x}};
  std::vector<SampleMark> marks;
  if (!(min_x < max_x)) return marks;
  double total = 0;
  for (const doc::LinetypeElement& e : linetype->elements) total += std::abs(e.length);
  const double scale = (max_x - min_x) * 0.5 / std::max(total, 1e-9);
  float x = min_x;
  std::size_t processed = 0;
  // A pass always finishes; the element limit only stops the pattern from starting again.
  do {
    for (const doc::LinetypeElement& e : linetype->elements) {
      ++processed;
      const float end = std::min(static_cast<float>(x + std::abs(e.length) * scale), max_x);
      if (e.length > 0) marks.push_back({SampleMark::Kind::Segment, x, end});
      else if (e.length == 0) marks.push_back({SampleMark::Kind::Dot, x, x});
      x = std::max(x + 1, end);
    }
  } while (x < max_x && processed < kSampleElementLimit);
  return marks;
}

void linetype_sample(ImDrawList* list, float min_x, float min_y, float max_x, float max_y,
                     const doc::Linetype* linetype, std::uint32_t colour) {
  const float y = (min_y + max_y) / 2;
  for (const SampleMark& m : linetype_sample_marks(min_x, max_x, linetype)) {
    if (m.kind == SampleMark::Kind::Segment) list->AddLine(v2(m.x0, y), v2(m.x1, y), colour, 1);
    else list->AddCircleFilled(v2(m.x0, y), 0.8f, colour);
  }
}

std::optional<std::string> palette_text_field(std::uint32_t key, std::string_view text) {
  auto& buffers = edit_buffers();
  auto it = buffers.find(key);
  std::string buffer = it != buffers.end() ? it->second : std::string(text);
  ImGui::PushID(static_cast<int>(key));
  ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - kValueBoxInset, 1.0f));
  // As high as the value boxes of the neighbouring rows, its text centred as theirs is.
  const float pad_y = std::max((kValueBoxHeight - ImGui::GetFontSize()) / 2, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, v2(ImGui::GetStyle().FramePadding.x, pad_y));
  edit_text_field("##te", buffer);
  ImGui::PopStyleVar();
  const bool focused = ImGui::IsItemActive();
  const bool left = ImGui::IsItemDeactivated();
  // Escape gives the field back the text it began with; leaving the field by it is a loss
  // of focus like any other, so what was typed up to it counts.
  if (left && it != buffers.end() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
    buffer = it->second;
  ImGui::PopID();
  if (focused) buffers[key] = buffer;
  else if (it != buffers.end()) buffers.erase(key);
  if (left && buffer != text) return buffer;
  return std::nullopt;
}

std::string invalid_number_message(std::string_view text) {
  return tr_fill("Not a number or distance: {text}", {{"text", std::string(base::trim_unicode(text))}});
}

void report_invalid_number(AppState& app, const std::optional<std::string>& text) {
  if (text) engine::session_echo(app.session, invalid_number_message(*text));
}

void not_available_row(std::string_view caption) {
  value_box(tr(caption), false, false);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr("Not available yet"));
}

void section_band(std::string_view title) {
  const Palette pal = theme_palette();
  property_section_band(pal[9], pal[palette_index::kSecondaryText], title);
}

}  // namespace quodra::ui
