// Reading and writing delimited text.
#include "doc/table/delimited_text.h"

#include <algorithm>

#include "base/ascii.h"
#include "doc/table/table_grid.h"

namespace quodra::doc {

// Turns delimited text into rows of fields, and a table's cells back into such text. Reading is a
// single pass over the bytes that carries a quoted state from one byte to the next and stops at
// the row limit. Writing first marks the cells hidden by merges in a grid, then builds each row
// through table_row_csv_fields, which passes visible cells to csv_field for quoting.
char detect_separator(std::string_view path, std::string_view text) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of("/\\");
  // The dot counts only after the last slash: in "dir.txt/a" it belongs to the directory, so the
  // first line decides.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const std::string_view ext = path.substr(dot + 1);
    if (base::ascii_iequal(ext, "txt") || base::ascii_iequal(ext, "tsv")) return '\t';
  }
  std::string_view first = text.substr(0, text.find('\n'));
  if (first.ends_with('\r')) first.remove_suffix(1);
  return first.find(';') != std::string_view::npos && first.find(',') == std::string_view::npos ? ';' : ',';
}

// Separators, quotes and line breaks are ASCII and never part of a multi-byte UTF-8
// sequence, so reading byte by byte splits exactly where reading characters would.
DelimitedRows parse_delimited_text(std::string_view text, char separator) {
  DelimitedRows rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  bool line_used = false;  // a field ended or a byte was collected on this line
  auto end_field = [&] {
    // Fields past the limit are dropped, but reading goes on so that the row still ends at its own
    // line break.
    if (row.size() < kMaxTableCols) row.push_back(std::move(field));
    // Needed in both cases: a dropped field still holds its text, and a moved-from string has no
    // specified content.
    field.clear();
    line_used = true;
  };
  auto end_row = [&] {
    end_field();
    rows.push_back(std::move(row));
    row.clear();
    line_used = false;
    return rows.size() >= kMaxTableRows;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
      continue;
    }
    // A quote opens quoting only while the field is empty, so ab"c" keeps its quotes as text.
    if (c == '"' && field.empty()) {
      quoted = true;
      // Lets a last line that holds only "" still give a row with one empty field.
      line_used = true;
    } else if (c == separator) {
      end_field();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (end_row()) return rows;
    } else {
      field += c;
      line_used = true;
    }
  }
  // Writes out a last line without a line break. After "a," the flag is set and an empty second
  // field follows; after a line break it is clear and no row is added.
  if (line_used || !field.empty()) end_row();
  return rows;
}

std::string csv_field(std::string_view field, char separator) {
  if (field.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos) return std::string(field);
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::vector<std::string> table_row_csv_fields(const Table& t, const std::vector<std::vector<bool>>& covered,
                                              std::size_t row, std::size_t first, std::size_t end, char separator) {
  std::vector<std::string> fields;
  // The sizes are unsigned, so end - first would wrap to a huge number when end is the smaller.
  fields.reserve(end > first ? end - first : 0);
  const bool has_row = row < t.cells.size();
  for (std::size_t c = first; c < end; ++c) {
    const bool hidden = row < covered.size() && c < covered[row].size() && covered[row][c];
    const bool has_cell = !hidden && has_row && c < t.cells[row].size();
    fields.push_back(has_cell ? csv_field(t.cells[row][c].text, separator) : std::string());
  }
  return fields;
}

std::string table_delimited_text(const Table& t, char separator) {
  const std::size_t rows = std::min({t.cells.size(), t.row_heights.size(), kMaxTableRows});
  const std::size_t cols = std::min(t.col_widths.size(), kMaxTableCols);
  std::vector<std::vector<bool>> covered(rows, std::vector<bool>(cols, false));
  for (const MergeRegion& m : collect_merge_regions(t)) {
    if (m.row >= rows || m.col >= cols) continue;
    // The end is cut to the grid, so a merge reaching past the last row marks only cells that
    // exist.
    const std::size_t last_row = std::min<std::size_t>(rows, std::size_t{m.row} + m.rows);
    const std::size_t last_col = std::min<std::size_t>(cols, std::size_t{m.col} + m.cols);
    // The first cell stays unmarked because it carries the text: a merge of 1 row and 3 columns at
    // (0, 0) marks columns 1 and 2.
    for (std::size_t r = m.row; r < last_row; ++r)
      for (std::size_t c = m.col; c < last_col; ++c)
        if (r != m.row || c != m.col) covered[r][c] = true;
  }
  std::string out;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::vector<std::string> fields = table_row_csv_fields(t, covered, r, 0, cols, separator);
    for (std::size_t c = 0; c < fields.size(); ++c) {
      if (c) out += separator;
      out += fields[c];
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace quodra::doc
