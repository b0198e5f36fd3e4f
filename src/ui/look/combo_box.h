// The combo box the interface's dialogs and palettes use: a button showing the current
// choice that opens a popup hosting the caller's list. The popup opens below the button,
// or above it when the list is taller than the room below and there is more room above;
// the side is settled once the popup's size is known and kept while it stays open.
// Labels in the list never wrap: the popup grows wider than the button instead.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace quodra::ui {

struct ComboBoxOptions {
  std::optional<float> width;         ///< the button's width; the available width when absent
  std::optional<float> popup_height;  ///< the largest height of the list before it scrolls
};

/// Draws the button; true while the popup is shown this frame, and then the caller draws
/// its list and calls end_combo_box.
bool begin_combo_box(const char* id_text, const char* selected, const ComboBoxOptions& options = {});
void end_combo_box();

/// A value of a settings list with the text it is shown by.
using LabelledValue = std::pair<std::int64_t, std::string>;

/// The label of the first option holding `value`; empty when none does.
std::string_view labelled_value_text(std::int64_t value, std::span<const LabelledValue> options);

}  // namespace quodra::ui
