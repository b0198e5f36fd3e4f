// Table grid construction and edits.
#include "doc/table/table_grid.h"

#include <algorithm>
#include <cmath>

#include "doc/entity/table_layout.h"
#include "doc/table/reference_shift.h"

namespace quodra::doc {

namespace {

std::vector<TableCell> new_row(std::size_t cols) { return std::vector<TableCell>(cols); }

// Pairs texts with cells up to the shorter of the two: surplus texts are dropped and cells without
// a text stay as they were.
void fill_texts(std::vector<TableCell>& row, const std::vector<std::string>& texts) {
  const std::size_t n = std::min(row.size(), texts.size());
  for (std::size_t i = 0; i < n; ++i) row[i].text = texts[i];
}

bool contains(const MergeRegion& r, std::size_t row, std::size_t col) {
  // Half-open ranges: an area at row 2 with 2 rows holds rows 2 and 3, not 4. The start is widened
  // before the span is added, because a 32-bit sum could wrap.
  return row >= r.row && row < std::size_t{r.row} + r.rows && col >= r.col && col < std::size_t{r.col} + r.cols;
}

bool overlaps(const MergeRegion& a, const MergeRegion& b) {
  const auto a_end_r = std::uint64_t{a.row} + a.rows, a_end_c = std::uint64_t{a.col} + a.cols;
  const auto b_end_r = std::uint64_t{b.row} + b.rows, b_end_c = std::uint64_t{b.col} + b.cols;
  // Two areas are disjoint as soon as one ends at or before the other's start in either direction,
  // so a shared edge does not count as overlap.
  return !(a_end_c <= b.col || b_end_c <= a.col || a_end_r <= b.row || b_end_r <= a.row);
}

std::size_t col_count(const Table& t) { return t.col_widths.size(); }

}  // namespace

double default_table_column_width(const TableStyle& style) {
  // A fixed 2.5 suits only the standard style's text: under the metric style's 2.5 text
  // every cell's text would run over its neighbours.
  constexpr double kStandardText = 0.18, kStandardWidth = 2.5;
  const double m = style.text_height;
  // Zero, negative, infinite and NaN heights all end here; writing the test as !(m > 0) also keeps
  // a NaN from passing as usable.
  if (!std::isfinite(m) || !(m > 0)) return kStandardWidth;
  // Scales the width with the text: a height of 2.5 gives 2.5 * (2.5 / 0.18), about 34.7. A huge
  // but finite height can still overflow to infinity, which the next line catches.
  const double w = kStandardWidth * (m / kStandardText);
  return std::isfinite(w) ? w : kStandardWidth;
}

Table build_table_geometry(const TableStyle& style, const TableBuildInput& in) {
  const double m = style.text_height, g = style.margin;
  const std::size_t cols = std::max<std::size_t>(1, std::min(in.cols, kMaxTableCols));
  std::size_t rows = std::min(in.rows, kMaxTableRows);
  // With a title or header the table already has a row, so zero data rows is allowed; without
  // either, one is forced so that the grid is never empty.
  if (!in.title && !in.header) rows = std::max<std::size_t>(rows, 1);
  // A line of text takes 5/3 of its height, plus the margin above and below: 0.18 text with a 0.06
  // margin gives 0.3 + 0.12 = 0.42.
  const double row_height = in.row_height.value_or(5.0 * m / 3.0 + 2.0 * g);
  const double col_width = in.col_width.value_or(default_table_column_width(style));

  Table t = default_table_entity();
  t.insert = {in.x, in.y, 0.0};
  t.col_widths.assign(cols, col_width);
  if (in.title) {
    // The title is sized for text 1.4 times as high and ignores a given row height: 0.12 + 0.18 *
    // 1.4 * 5/3 = 0.54 for the same style.
    t.row_heights.push_back(2.0 * g + m * 1.4 * 5.0 / 3.0);
    std::vector<TableCell>& row = t.cells.emplace_back(new_row(cols));
    row[0].text = *in.title;
    // The pair is row span first, column span second.
    row[0].merged = std::pair<std::uint32_t, std::uint32_t>{1, static_cast<std::uint32_t>(cols)};
  }
  if (in.header) {
    t.row_heights.push_back(row_height);
    fill_texts(t.cells.emplace_back(new_row(cols)), *in.header);
  }
  for (std::size_t i = 0; i < rows; ++i) {
    t.row_heights.push_back(row_height);
    std::vector<TableCell>& row = t.cells.emplace_back(new_row(cols));
    // Data rows beyond the given texts are still created, with empty cells.
    if (i < in.cells.size()) fill_texts(row, in.cells[i]);
  }
  t.style = style.name;
  t.text_height = m;
  t.title = in.title.has_value();
  t.header = in.header.has_value();
  return t;
}

void normalize_table_grid(Table& t) {
  // The builder keeps 2000 data rows under its title and header rows; an edit keeps them
  // all rather than cut a new table's last rows away.
  const std::size_t most_rows = kMaxTableRows + (t.title ? 1 : 0) + (t.header ? 1 : 0);
  // The sizes are cut to the limits first, since the cells are then shaped after them. Heights and
  // widths decide: surplus cells are lost and missing ones are added empty.
  if (t.col_widths.size() > kMaxTableCols) t.col_widths.resize(kMaxTableCols);
  if (t.row_heights.size() > most_rows) t.row_heights.resize(most_rows);
  t.cells.resize(t.row_heights.size());
  for (std::vector<TableCell>& row : t.cells) row.resize(t.col_widths.size());
}

std::vector<MergeRegion> collect_merge_regions(const Table& t) {
  std::vector<MergeRegion> out;
  // Scanning row by row fixes the order of the result, which decides which area counts as the
  // first one in set_table_cell.
  for (std::size_t r = 0; r < t.cells.size(); ++r)
    for (std::size_t c = 0; c < t.cells[r].size(); ++c)
      if (const auto& span = t.cells[r][c].merged)
        out.push_back({static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), std::max<std::uint32_t>(span->first, 1),
                       std::max<std::uint32_t>(span->second, 1)});
  return out;
}

// The spans live in the anchor cells, so the row and column edits collect them, adjust them as
// plain regions, change the grid and then write them back here. Regions must already use the
// indices of the grid as it now is.
void apply_merge_regions(Table& t, const std::vector<MergeRegion>& regions) {
  for (std::vector<TableCell>& row : t.cells)
    for (TableCell& cell : row) cell.merged.reset();
  const std::size_t rows = t.cells.size(), cols = col_count(t);
  for (const MergeRegion& r : regions) {
    // Tested before the subtractions below, which would wrap for an anchor outside the grid.
    if (r.row >= rows || r.col >= cols || r.col >= t.cells[r.row].size()) continue;
    const auto span_rows = static_cast<std::uint32_t>(std::min<std::size_t>(r.rows, rows - r.row));
    // An area at column 1 spanning 4 columns in a 3-column grid is cut to min(4, 3 - 1) = 2.
    const auto span_cols = static_cast<std::uint32_t>(std::min<std::size_t>(r.cols, cols - r.col));
    if (span_rows > 1 || span_cols > 1) t.cells[r.row][r.col].merged = std::pair{span_rows, span_cols};
  }
}

void set_table_cell(Table& t, std::size_t row, std::size_t col, std::string text, std::optional<std::string> formula) {
  // A cell covered by a merged area is not written itself; the write goes to the area's anchor.
  for (const MergeRegion& r : collect_merge_regions(t))
    if (contains(r, row, col)) {
      row = r.row;
      col = r.col;
      break;
    }
  // Uses at(), so a position outside the grid throws std::out_of_range instead of writing past the
  // end.
  TableCell& cell = t.cells.at(row).at(col);
  if (!formula) {
    cell.formula.reset();
    cell.text = std::move(text);
    return;
  }
  // Stored formulas start with '=', so "Sum(A1:A3)" is kept as "=Sum(A1:A3)".
  if (!formula->starts_with('=')) formula->insert(formula->begin(), '=');
  cell.formula = std::move(*formula);
}

// The position may equal the row count, which appends. The height, the cells and the style entry
// have to move together, or later rows would get their neighbour's settings.
void insert_table_row(Table& t, std::size_t at, double height) {
  std::vector<MergeRegion> regions = collect_merge_regions(t);
  for (MergeRegion& r : regions) {
    // Inserting at the anchor row pushes the whole area down; inserting further inside makes it
    // grow; inserting just past its end leaves it alone. For rows 1 and 2, position 1 moves it, 2
    // grows it and 3 does neither.
    if (r.row >= at)
      ++r.row;
    else if (at < std::size_t{r.row} + r.rows)
      ++r.rows;
  }
  t.row_heights.insert(t.row_heights.begin() + static_cast<std::ptrdiff_t>(at), height);
  t.cells.insert(t.cells.begin() + static_cast<std::ptrdiff_t>(at), new_row(col_count(t)));
  // The style list may be shorter than the table, so an entry is added only where later entries
  // have to shift; the new row gets an empty name.
  if (at < t.row_styles.size()) t.row_styles.insert(t.row_styles.begin() + static_cast<std::ptrdiff_t>(at), std::string());
  // Must follow the insertion: the moved cells still carry their old spans, and the regions are
  // already in the new numbering.
  apply_merge_regions(t, regions);
  shift_table_formula_references(t, TableEdit::InsertRow, at);
}

// The position must name an existing row, because erasing at the end of a vector is undefined.
void delete_table_row(Table& t, std::size_t at) {
  std::vector<MergeRegion> regions;
  // Each region is a copy that is adjusted and kept, or skipped if it vanishes with the row. This
  // runs before anything is erased, while the anchor's text can still be read.
  for (MergeRegion r : collect_merge_regions(t)) {
    if (r.row == at) {
      if (r.rows <= 1) continue;
      // The area keeps its place; the row below moves up into the anchor's place, so it
      // takes the anchor's text with it.
      if (at + 1 < t.cells.size() && r.col < t.cells[at + 1].size())
        t.cells[at + 1][r.col].text = t.cells[at][r.col].text;
      // Only the span shrinks. The anchor index stays, because the next row takes over this index
      // after the erase.
      --r.rows;
    } else if (r.row > at) {
      --r.row;
    } else if (at < std::size_t{r.row} + r.rows) {
      --r.rows;
    }
    regions.push_back(r);
  }
  t.row_heights.erase(t.row_heights.begin() + static_cast<std::ptrdiff_t>(at));
  t.cells.erase(t.cells.begin() + static_cast<std::ptrdiff_t>(at));
  // Rows past the end of the style list have no entry to remove.
  if (at < t.row_styles.size()) t.row_styles.erase(t.row_styles.begin() + static_cast<std::ptrdiff_t>(at));
  if (at == 0) t.title = false;
  apply_merge_regions(t, regions);
  shift_table_formula_references(t, TableEdit::DeleteRow, at);
}

void insert_table_column(Table& t, std::size_t at, double width) {
  std::vector<MergeRegion> regions = collect_merge_regions(t);
  for (MergeRegion& r : regions) {
    if (r.col >= at)
      ++r.col;
    else if (at < std::size_t{r.col} + r.cols)
      ++r.cols;
  }
  t.col_widths.insert(t.col_widths.begin() + static_cast<std::ptrdiff_t>(at), width);
  // The position is capped at the row's length, so a row shorter than the grid gets its new cell
  // at the end.
  for (std::vector<TableCell>& row : t.cells)
    row.insert(row.begin() + static_cast<std::ptrdiff_t>(std::min(at, row.size())), TableCell{});
  apply_merge_regions(t, regions);
  shift_table_formula_references(t, TableEdit::InsertColumn, at);
}

// Mirrors the row deletion: an area losing its anchor column passes the anchor text one cell to
// the right, and a one-column area goes with its column.
void delete_table_column(Table& t, std::size_t at) {
  std::vector<MergeRegion> regions;
  for (MergeRegion r : collect_merge_regions(t)) {
    if (r.col == at) {
      if (r.cols <= 1) continue;
      std::vector<TableCell>& row = t.cells[r.row];
      if (at + 1 < row.size()) row[at + 1].text = row[at].text;
      --r.cols;
    } else if (r.col > at) {
      --r.col;
    } else if (at < std::size_t{r.col} + r.cols) {
      --r.cols;
    }
    regions.push_back(r);
  }
  t.col_widths.erase(t.col_widths.begin() + static_cast<std::ptrdiff_t>(at));
  for (std::vector<TableCell>& row : t.cells)
    if (row.size() > at) row.erase(row.begin() + static_cast<std::ptrdiff_t>(at));
  apply_merge_regions(t, regions);
  shift_table_formula_references(t, TableEdit::DeleteColumn, at);
}

// Takes the list by value, so the caller's copy is untouched; erase_if keeps the order of what
// remains.
std::vector<MergeRegion> merges_outside_cell(std::vector<MergeRegion> regions, std::size_t row, std::size_t col) {
  std::erase_if(regions, [&](const MergeRegion& r) { return contains(r, row, col); });
  return regions;
}

std::vector<MergeRegion> merges_disjoint_from(std::vector<MergeRegion> regions, const MergeRegion& region) {
  std::erase_if(regions, [&](const MergeRegion& r) { return overlaps(r, region); });
  return regions;
}

void merge_table_cells(Table& t, const MergeRegion& region) {
  // Areas that overlap the new one are dropped whole rather than trimmed, so no cell ends up in
  // two areas through this call.
  std::vector<MergeRegion> regions = merges_disjoint_from(collect_merge_regions(t), region);
  std::string joined;
  for (std::size_t r = region.row; r < std::size_t{region.row} + region.rows; ++r)
    for (std::size_t c = region.col; c < std::size_t{region.col} + region.cols; ++c) {
      std::string& text = t.cells.at(r).at(c).text;
      // Empty cells add no separator: "a", "", "b", "c" become "a b c", read row by row.
      if (text.empty()) continue;
      if (!joined.empty()) joined += ' ';
      joined += text;
      text.clear();
    }
  // Written after the loop, which also empties the anchor's own text.
  t.cells.at(region.row).at(region.col).text = std::move(joined);
  regions.push_back(region);
  apply_merge_regions(t, regions);
}

void unmerge_table_cell(Table& t, std::size_t row, std::size_t col) {
  apply_merge_regions(t, merges_outside_cell(collect_merge_regions(t), row, col));
}

void fill_table_from_rows(Table& t, std::size_t start_row, const std::vector<std::vector<std::string>>& rows) {
  const std::size_t n = std::min(rows.size(), kMaxTableRows);
  std::size_t widest = 1;
  for (std::size_t i = 0; i < n; ++i) widest = std::max(widest, rows[i].size());
  const std::size_t cols = std::min(widest, kMaxTableCols);
  // A start past the end is pulled back to the row count, so the rows are appended without a gap.
  const std::size_t kept = std::min({start_row, t.row_heights.size(), t.cells.size()});
  // An empty file still leaves one (empty) row where its rows would go.
  const std::size_t row_count = std::min(kept + std::max<std::size_t>(n, 1), kMaxTableRows);
  // Read before the resizing below, while the last row and column are still the old ones.
  const double new_height = t.row_heights.empty() ? 5.0 * t.text_height / 3.0 : t.row_heights.back();
  const double new_width = t.col_widths.empty() ? 2.5 : t.col_widths.back();
  // Merges anchored in the replaced rows would hide imported fields; only those of the
  // kept rows come back, cut to the new grid.
  std::vector<MergeRegion> regions;
  for (const MergeRegion& m : collect_merge_regions(t))
    if (m.row < kept) regions.push_back(m);
  t.row_heights.resize(row_count, new_height);
  t.col_widths.resize(cols, new_width);
  if (t.row_styles.size() > row_count) t.row_styles.resize(row_count);
  // Brings the cells in line with the new heights and widths, so the loop below can index every
  // row and column.
  normalize_table_grid(t);
  for (std::size_t r = kept; r < row_count; ++r) {
    const std::size_t i = r - kept;
    for (std::size_t c = 0; c < cols; ++c) {
      TableCell& cell = t.cells[r][c];
      // Short rows are padded with empty texts. With no rows at all, n is 0 and the single row
      // made for them is blanked.
      cell.text = i < n && c < rows[i].size() ? rows[i][c] : std::string();
      // Cells reused from a replaced row still hold their old formula and text height.
      cell.formula.reset();
      cell.text_height.reset();
    }
  }
  if (kept > 0 && t.title) {
    // The old title span is removed first, so the anchor has one region only, and the new one
    // covers columns the grid has gained. In a one-column grid it is dropped again when applied.
    std::erase_if(regions, [](const MergeRegion& m) { return m.row == 0 && m.col == 0; });
    regions.push_back({0, 0, 1, static_cast<std::uint32_t>(cols)});
  }
  // Also clears the spans still stored in the replaced rows, since their regions were not
  // collected above.
  apply_merge_regions(t, regions);
}

TableBreak absent_table_breaks() {
  TableBreak b;
  b.repeat_top = true;
  b.spacing = 0.5;
  return b;
}

}  // namespace quodra::doc
