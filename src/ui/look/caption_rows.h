// Rows of two-column grids that panels and dialogs share: a caption with a read-only
// value, and a caption with an editable length that hands a committed edit back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_value.h"

namespace quodra::ui {

struct ObservedControls;

/// A property change a row hands back: the property's name and its new value.
struct PendingChange {
  std::string property;
  base::JsonValue value;
};

/// Inside a two-column table: one row of the translated caption (secondary text colour)
/// and the value as it stands.
void caption_value_row(const char* caption, std::string_view value);

/// Inside a two-column table: the caption and a dialog text field under `field_id`
/// showing `value` with four decimals. An edit committed when the field loses the focus
/// is read as a length (feet and inches included), else as a plain number; a finite
/// reading replaces `slot` with {property, number}. Anything else is dropped and the old
/// value shows again.
void caption_distance_row(ObservedControls& controls, const char* caption, std::uint64_t field_id, double value,
                          std::optional<PendingChange>& slot, std::string_view property);

/// The committed edit of a length field as the number it stands for, or none.
std::optional<double> read_length_edit(std::string_view text);

}  // namespace quodra::ui
