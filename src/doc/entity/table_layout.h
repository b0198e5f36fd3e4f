// Where a table's rows and cells lie: the fragments of a broken table, the cell under
// a point, the table's box, and the grid that drawing and block output share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "doc/entity/sheet_kinds.h"
#include "doc/entity/text_kinds.h"
#include "geom/types.h"

namespace quodra::doc {

/// One piece of a table: the rows it shows, in the order shown (header rows and a
/// repeated last row included), and its top left corner. A table is drawn downwards
/// from each fragment's corner.
struct TableFragment {
  std::vector<std::uint32_t> rows;
  Vec2 origin;
  friend bool operator==(const TableFragment&, const TableFragment&) = default;
};

/// A row height, column width or break size as layout counts it: the value when it is
/// positive and finite, else 0.
double table_size(double v);

/// True when the table's break settings split it: enabled, with a positive height or a
/// positive entry among the per-fragment heights.
bool table_is_broken(const Table& t);

/// The fragments in order, never empty: an unbroken table is one fragment at its
/// insertion point holding every row. Only the first 10000 rows are placed, and at
/// most 1000 fragments made (the last takes the rows that remain).
std::vector<TableFragment> table_fragments(const Table& t);

/// The sum of the column widths, as sizes.
double table_width(const Table& t);

/// The (row, column) of the cell under the point, or none. A point on a shared edge
/// belongs to the upper row and the left column.
std::optional<std::pair<std::size_t, std::size_t>> table_cell_at(const Table& t, Vec2 p);

/// The box of every fragment's corners; empty when nothing is finite.
geom::Extents table_extents(const Table& t);

/// An empty table: no rows, columns or cells, style "Standard", text height 0.18, at
/// the origin, without title or header row.
Table default_table_entity();

/// The grid of the fragments: per fragment one line across its full width at each row
/// boundary, then one down its full height at each column boundary. Lines with a
/// coordinate that is not finite are left out.
std::vector<geom::LineGeom> table_grid_lines(const Table& t, const std::vector<TableFragment>& fragments);

}  // namespace quodra::doc
