// The grid of a table: building a new one from a table style, bringing a stored one
// into a consistent shape, and the edits of its rows, columns, cells and merged areas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity/sheet_kinds.h"
#include "doc/table_style.h"

namespace quodra::doc {

// A table holds at most 2000 rows and 200 columns: every construction clamps to these
// and every edit that would pass them is refused by its caller, so a grid never needs
// more than 400,000 cells.
inline constexpr std::size_t kMaxTableRows = 2000;
inline constexpr std::size_t kMaxTableCols = 200;

/// One merged area: the anchor (top-left) cell and its spans, each at least 1.
struct MergeRegion {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::uint32_t rows = 1;
  std::uint32_t cols = 1;
  friend bool operator==(const MergeRegion&, const MergeRegion&) = default;
};

/// What a new table is built from. Missing heights and widths come from the style.
struct TableBuildInput {
  double x = 0.0;
  double y = 0.0;
  std::size_t rows = 1;  ///< data rows, not counting the title and header rows
  std::size_t cols = 1;
  std::optional<double> row_height;
  std::optional<double> col_width;
  std::optional<std::string> title;
  std::optional<std::vector<std::string>> header;
  std::vector<std::vector<std::string>> cells;  ///< texts of the data rows, top down
};

/// A new table: an optional title row spanning every column, an optional header row,
/// then the data rows; counts clamped to the grid limits (at least one column, and at
/// least one data row when there is neither title nor header).
Table build_table_geometry(const TableStyle& style, const TableBuildInput& input);

/// The width a new table's columns get unless one is given: 2.5 for the standard 0.18
/// text, and as many text heights for another style's text, so that a column holds
/// about a dozen characters whatever the drawing's units.
double default_table_column_width(const TableStyle& style);

/// Exactly (row heights) × (column widths) cells, within the grid limits.
void normalize_table_grid(Table& t);

/// The merged areas, row by row and left to right; a span of 0 counts as 1.
std::vector<MergeRegion> collect_merge_regions(const Table& t);
/// Clears every span, then gives each region's anchor its span clipped to the grid; a
/// region outside the grid or clipped to one cell disappears.
void apply_merge_regions(Table& t, const std::vector<MergeRegion>& regions);

// The grid edits work on a normalised table; their callers check the positions.

/// Writes the cell, or the anchor of the first merged area holding it. Without a
/// formula the cell's formula is removed; with one, the text is left to recalculation.
void set_table_cell(Table& t, std::size_t row, std::size_t col, std::string text, std::optional<std::string> formula);
void insert_table_row(Table& t, std::size_t at, double height);
void delete_table_row(Table& t, std::size_t at);
void insert_table_column(Table& t, std::size_t at, double width);
void delete_table_column(Table& t, std::size_t at);
/// Joins the texts of the area into its anchor; merged areas it overlaps are dropped.
/// The merged areas, in order, that do not hold the cell (row, col).
std::vector<MergeRegion> merges_outside_cell(std::vector<MergeRegion> regions, std::size_t row, std::size_t col);
/// The merged areas, in order, that share no cell with `region` (touching is not sharing).
std::vector<MergeRegion> merges_disjoint_from(std::vector<MergeRegion> regions, const MergeRegion& region);

void merge_table_cells(Table& t, const MergeRegion& region);
/// Dissolves every merged area holding the cell; texts stay where they are.
void unmerge_table_cell(Table& t, std::size_t row, std::size_t col);

/// Replaces the rows from the start row (at most the row count) down by the given rows
/// of texts (one empty row when there are none), the grid as wide as the widest row
/// (within the limits, at least one column). Written cells lose their formulas and text
/// heights; new rows take the last row's height (else 5/3 of the text height), new
/// columns the last width (else 2.5). Merges of the kept rows stay, cut to the grid; a
/// title row kept is merged across every column.
void fill_table_from_rows(Table& t, std::size_t start_row, const std::vector<std::vector<std::string>>& rows);

/// The break settings a table without a break record has.
TableBreak absent_table_breaks();

}  // namespace quodra::doc
