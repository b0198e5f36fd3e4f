/*
 * Draws rows of a two-column table, with a caption on the left and a value or a length field on
 * the right. caption_cell starts the row and leaves the cursor in the second column, so each row
 * function only has to add its value. A committed edit is trimmed, read by read_length_edit and
 * left in the caller's slot; nothing is applied here.
 */
#include "ui/look/caption_rows.h"

#include <imgui.h>

#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "engine/units/unit_parse.h"
#include "ui/look/dialog_text_fields.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/small_rows.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"

namespace quodra::ui {

namespace {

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
  // from_chars stops at the first character it can't use, so for "12x" the end falls short and the
  // reading is refused. It also accepts "inf" and "nan", hence the finite check.
  if (ec == std::errc() && end == text.data() + text.size() && std::isfinite(v)) return v;
  return std::nullopt;
}

void caption_value_row(const char* caption, std::string_view value) {
  caption_cell(caption);
  ImGui::TextUnformatted(value.data(), value.data() + value.size());
}

void caption_distance_row(ObservedControls& controls, const char* caption, std::uint64_t field_id, double value,
                          std::optional<PendingChange>& slot, std::string_view property) {
  caption_cell(caption);
  if (std::optional<std::string> typed = dialog_text_field(controls, field_id, fmt::format("{:.4f}", value), tr(caption)))
    if (std::optional<double> v = read_length_edit(base::trim_unicode(*typed)))
      slot = PendingChange{std::string(property), nlohmann::json(*v)};
}

}  // namespace quodra::ui
