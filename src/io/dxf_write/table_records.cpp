// ACAD_TABLE records: the table's grid and cell texts, pointing at its graphics block.
#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/kept_pairs.h"
#include "io/dxf_write/text_escape.h"
#include "io/payloads/table_extra.h"
#include "render/table_layout.h"

namespace quodra::io {

void write_table_record(EntityWriteArgs& a, const doc::Entity& e, const doc::Table& t) {
  auto it = a.ctx.table_blocks.find(e.handle.value);
  if (it == a.ctx.table_blocks.end()) return;
  DxfPairWriter& w = a.w;
  write_entity_head(a, "ACAD_TABLE", handle_text(e.handle.value), e.common, "AcDbBlockReference");
  w.text(2, it->second.first);
  w.push_point_pairs(10, t.insert);
  w.text(100, "AcDbTable");
  w.push_int_pair(280, 0);
  w.text(342, handle_by_name_or_first(a.ctx.objects.table_style_handles, t.style));
  w.text(343, it->second.second);
  w.push_point_pairs(11, 1.0, 0.0, 0.0);
  // Readers hold at most this many rows and columns; a larger count would promise cells
  // the record does not carry for them.
  const std::size_t rows_n = std::min(t.row_heights.size(), render::kMaxLayoutRowsCols);
  const std::size_t cols_n = std::min(t.col_widths.size(), render::kMaxLayoutRowsCols);
  w.push_int_pair(90, 0);
  w.push_int_pair(91, std::int64_t(rows_n));
  w.push_int_pair(92, std::int64_t(cols_n));
  w.push_int_pair(93, 0);
  w.push_int_pair(94, 0);
  w.push_int_pair(95, 0);
  w.push_int_pair(96, 0);
  for (std::size_t r = 0; r < rows_n; ++r) w.real(141, t.row_heights[r]);
  for (std::size_t c = 0; c < cols_n; ++c) w.real(142, t.col_widths[c]);
  // Other readers mark every position of a merge: the anchor with its span, each
  // position it covers with 173 1 and no span of its own.
  const render::TableCellGrid grid = render::table_cell_grid(t);
  for (std::size_t r = 0; r < rows_n; ++r)
    for (std::size_t c = 0; c < cols_n; ++c) {
      const doc::TableCell* cell = r < t.cells.size() && c < t.cells[r].size() ? &t.cells[r][c] : nullptr;
      const bool covered = r < grid.grid.size() && c < grid.grid[r].size() && grid.grid[r][c];
      w.push_int_pair(171, 1);
      w.push_int_pair(172, 0);
      std::int64_t rows = 1, cols = 1;
      if (covered) {
        rows = cols = 0;
      } else if (cell && cell->merged) {
        // A span of 0 counts as 1, as the cell grid reads it: the positions the grid
        // marks covered need their anchor spanning them, or reading the file back would
        // lose the merge.
        rows = std::clamp<std::int64_t>(cell->merged->first, 1, 32767);
        cols = std::clamp<std::int64_t>(cell->merged->second, 1, 32767);
      }
      w.push_int_pair(173, covered || rows > 1 || cols > 1 ? 1 : 0);
      w.push_int_pair(174, 0);
      w.push_int_pair(175, cols);
      w.push_int_pair(176, rows);
      w.push_int_pair(91, 0);
      w.push_int_pair(178, 0);
      w.real(145, 0.0);
      // A height that is none (zero, negative, not finite) is left out rather than
      // written as a cell height of 0.
      if (cell && cell->text_height && *cell->text_height > 0 && std::isfinite(*cell->text_height))
        w.real(140, *cell->text_height);
      // Cell texts go out as they stand: readers take them without caret notation.
      const std::string text = cell ? cell->text : std::string();
      auto pieces = split_text_chunks(text);
      for (std::size_t i = 0; i + 1 < pieces.size(); ++i) w.text(2, pieces[i]);
      w.text(1, pieces.back());
    }
  // What the record has no groups for: the table-wide switches, height and style
  // name, then the table's own extension data.
  w.text(1001, "VANTEL");
  w.text(1000, "TABLE");
  w.push_int_pair(1070, t.title ? 1 : 0);
  w.push_int_pair(1070, t.header ? 1 : 0);
  w.real(1040, t.text_height);  // one that is not finite is written 0.0, read as none
  w.text(1000, t.style);
  for (const std::string& s : table_extra_texts(t)) w.text(1000, s);
  write_kept_xdata(w, xdata_of(e.common));
}

}  // namespace quodra::io
