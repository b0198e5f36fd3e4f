// Widths of grid columns that fit their contents: what a header row asks of them, where
// the toolkit counts only the rows below it.
#pragma once

namespace quodra::ui {

/// In a header cell, after its caption: the column is at least as wide as the caption. A
/// caption drawn as plain text is otherwise not counted among the column's contents.
void fit_header_cell();

/// In a header cell: the column is at least `width` wide, whatever its rows hold.
void reserve_column_width(float width);

}  // namespace quodra::ui
