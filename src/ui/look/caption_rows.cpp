#include "ui/look/caption_rows.h"

#include <imgui.h>

#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "engine/units/unit_parse.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/small_rows.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"

namespace quodra::ui {

namespace {

// Only one field has the keyboard focus at a time, so one buffer holds the edit in
// progress, tagged with the field it belongs to.
struct EditInProgress {
  ImGuiID id = 0;
  std::string text;
};
EditInProgress& edit_in_progress() {
  static EditInProgress edit;
  return edit;
}

void caption_cell(const char* caption) {
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::AlignTextToFramePadding();
  ImGui::PushStyleColor(ImGuiCol_Text, packed(theme_palette()[palette_index::kSecondaryText]));
  ImGui::TextUnformatted(tr(caption));
  ImGui::PopStyleColor();
  ImGui::TableSetColumnIndex(1);
}

}  // namespace

std::optional<double> read_length_edit(std::string_view text) {
  if (auto d = engine::parse_distance(text); d && std::isfinite(*d)) return d;
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec == std::errc() && end == text.data() + text.size() && std::isfinite(v)) return v;
  return std::nullopt;
}

void caption_value_row(const char* caption, std::string_view value) {
  caption_cell(caption);
  ImGui::TextUnformatted(value.data(), value.data() + value.size());
}

void caption_distance_row(const char* caption, const char* field_id, double value,
                          std::optional<PendingChange>& slot, std::string_view property) {
  caption_cell(caption);
  const std::string shown = fmt::format("{:.4f}", value);
  const ImGuiID id = ImGui::GetID(field_id);
  EditInProgress& edit = edit_in_progress();
  std::string text = edit.id == id ? edit.text : shown;
  ImGui::SetNextItemWidth(-1);
  edit_text_field(field_id, text);
  if (ImGui::IsItemActive()) edit = {id, text};
  if (ImGui::IsItemDeactivated()) {
    const std::string_view typed = base::trim_unicode(text);
    if (!typed.empty() && typed != shown)
      if (auto v = read_length_edit(typed)) slot = PendingChange{std::string(property), nlohmann::json(*v)};
    if (edit.id == id) edit = {};
  }
}

}  // namespace quodra::ui
