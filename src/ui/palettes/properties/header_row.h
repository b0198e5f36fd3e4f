// The row at the top of the properties palette: what is selected, with a drop-down that
// narrows the selection to one kind, the PICKADD toggle, and the buttons that start
// object selection and Quick Select. Its choices go into the palette's header slots.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ui/palettes/properties/palette_records.h"

namespace quodra::ui {

struct AppState;

/// The summary field's width for the room left in the row: 80 points less, at least 60.
float selection_summary_width(float available);

/// The PICKADD toggle's hover text for the current value.
std::string_view pickadd_tip(std::int64_t pickadd);

/// The summary's face: a value box with the drop-down arrow, in its enabled look only
/// while something is selected; true when clicked.
bool selection_summary_face(std::string_view text, bool anything_selected);

/// The row: the summary (its list of kinds only while something is selected), the
/// PICKADD toggle, "Select Objects" and "Quick Select"; each choice fills a header slot.
void selection_tools_row(AppState& app, std::string_view text, std::size_t total, std::span<const SelectionGroup> groups,
                         std::int64_t pickadd, PropertyEditSlots& slots);

}  // namespace quodra::ui
