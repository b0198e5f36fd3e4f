// The shape every property row shares: a right-aligned, wrapping label in a fixed-width
// column and the row's value editor to the right of it, so that the editors of a column
// of rows line up whatever their labels; and the titled band that heads each section.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/look/theme.h"

namespace quodra::ui {

struct PropertyEditSlots;
struct LengthUnits;

inline constexpr float kLabelColumnWidth = 118;
inline constexpr float kLabelWrapWidth = 106;
inline constexpr float kMinRowHeight = 22;
inline constexpr float kLabelRightGap = 6;
/// Labels are set a little smaller than the editors' text.
inline constexpr float kLabelFontSize = 12.5f;

/// Draws into the rest of the row; gets the label cell's toolkit id.
using RowEditor = std::function<void(std::uint32_t label_id)>;

/// The label's lines when wrapped at `wrap_width` in the label font (words kept whole
/// where they fit); none for an empty label.
std::vector<std::string_view> property_label_lines(std::string_view text, float wrap_width);

/// One row at the layout cursor: the translated label in `label_colour`, right-aligned
/// 6 points inside a 118-point cell at least 22 points high and centred vertically, then
/// the editor, which starts at the same place in every row.
void property_row(std::string_view label, Rgba label_colour, const RowEditor& editor);

/// A band across the available width, 20 points high, filled inset by 6 points left and
/// right and 1 point top and bottom, with the translated title 12 points from its left.
void property_section_band(Rgba fill, Rgba text_colour, std::string_view title);

/// A row of the Geometry section: the label in the secondary text colour and a number
/// field over `value_text` that on commit sets {"handles": [...], key: number} in the
/// object parameters, or keeps unreadable text for the invalid-text report.
void geometry_value_row(std::string_view label, std::string_view key, std::string_view value_text,
                        std::span<const std::string> handles, PropertyEditSlots& slots);

}  // namespace quodra::ui
