// Rewriting the references of a formula for an inserted or deleted row or column.
#include "doc/table/reference_shift.h"

#include <algorithm>
#include <optional>

#include "base/utf8.h"
#include "doc/table/table_formula.h"

namespace quodra::doc {

namespace {

// Rewrites the cell references in formulas so that they still point at the same cells after a row
// or column is inserted or deleted. shift_table_formula_references passes each formula of a table
// to shift_formula_references, which splits it into tokens, moves the coordinate that the edit
// affects and copies the text between references unchanged. shift_one handles single references
// and shift_span handles ranges; when either returns nothing, the reference becomes "#REF".
bool is_rows(TableEdit e) { return e == TableEdit::InsertRow || e == TableEdit::DeleteRow; }
bool is_insert(TableEdit e) { return e == TableEdit::InsertRow || e == TableEdit::InsertColumn; }

// One coordinate of a single reference after the edit; none when its row or column goes.
std::optional<std::uint64_t> shift_one(std::uint64_t v, bool insert, std::uint64_t i) {
  // The new row or column takes the place of i, so with i = 3 a 3 becomes 4 and a 2 stays.
  if (insert) return v >= i ? v + 1 : v;
  if (v == i) return std::nullopt;
  return v > i ? v - 1 : v;
}

// The first and last coordinate of a range after the edit; none when the range was
// exactly the deleted row or column.
std::optional<std::pair<std::uint64_t, std::uint64_t>> shift_span(std::uint64_t first, std::uint64_t last, bool insert,
                                                                   std::uint64_t i) {
  // Inserting inside a range widens it, 2 to 5 with i = 3 giving 2 to 6; inserting at its first
  // coordinate moves it whole.
  if (insert) return std::pair{first >= i ? first + 1 : first, last >= i ? last + 1 : last};
  if (first == i && last == i) return std::nullopt;
  if (last < i) return std::pair{first, last};
  // Here the last coordinate is at least i and drops by one. The first drops only when it lies
  // after i: deleting 2 from 2 to 5 leaves 2 to 4.
  return std::pair{first > i ? first - 1 : first, last - 1};
}

}  // namespace

std::string shift_formula_references(std::string_view formula, TableEdit edit, std::uint64_t index) {
  std::string_view source = base::trim_unicode(formula);
  const bool equals = !source.empty() && source.front() == '=';
  if (equals) source.remove_prefix(1);
  const std::optional<std::vector<FormulaToken>> tokens = tokenize_table_formula(source);
  // Text that does not split into tokens is returned exactly as given, outer blanks included.
  if (!tokens) return std::string(formula);

  const bool rows = is_rows(edit), insert = is_insert(edit);
  std::string out = equals ? "=" : "";
  std::size_t copied = 0;
  // Copies the untouched text since the previous replacement, then the new text. Calls must come
  // in rising order of position, which the loop over the tokens gives.
  auto replace = [&](std::size_t start, std::size_t end, const std::string& text) {
    out.append(source.substr(copied, start - copied));
    out.append(text);
    copied = end;
  };
  const std::vector<FormulaToken>& t = *tokens;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (t[k].kind != FormulaToken::Kind::Reference) continue;
    const bool range = k + 2 < t.size() && t[k + 1].kind == FormulaToken::Kind::Punct && t[k + 1].punct == ':' &&
                       t[k + 2].kind == FormulaToken::Kind::Reference;
    if (!range) {
      const CellRef r = t[k].ref;
      const auto moved = shift_one(rows ? r.row : r.col, insert, index);
      if (!moved) {
        replace(t[k].start, t[k].end, "#REF");
      } else if (*moved != (rows ? r.row : r.col)) {
        replace(t[k].start, t[k].end, rows ? format_cell_reference(*moved, r.col) : format_cell_reference(r.row, *moved));
      }
      continue;
    }
    const CellRef a = t[k].ref, b = t[k + 2].ref;
    // The corners may be written in either order, but shift_span needs the smaller coordinate
    // first.
    CellRange s{std::min(a.row, b.row), std::min(a.col, b.col), std::max(a.row, b.row), std::max(a.col, b.col)};
    const auto span = rows ? shift_span(s.first_row, s.last_row, insert, index)
                           : shift_span(s.first_col, s.last_col, insert, index);
    const std::size_t start = t[k].start, end = t[k + 2].end;
    // Steps over the colon and the second corner, which would otherwise be shifted again as a
    // single reference.
    k += 2;
    if (!span) {
      replace(start, end, "#REF");
      continue;
    }
    const CellRange moved = rows ? CellRange{span->first, s.first_col, span->second, s.last_col}
                                 : CellRange{s.first_row, span->first, s.last_row, span->second};
    // A range that the edit does not touch keeps its spelling, even with its corners written in
    // reverse.
    if (moved == s) continue;
    replace(start, end,
            format_cell_reference(moved.first_row, moved.first_col) + ":" +
                format_cell_reference(moved.last_row, moved.last_col));
  }
  out.append(source.substr(copied));
  return out;
}

bool shift_table_formula_references(Table& t, TableEdit edit, std::uint64_t index) {
  bool changed = false;
  for (std::vector<TableCell>& row : t.cells)
    for (TableCell& cell : row) {
      if (!cell.formula) continue;
      std::string shifted = shift_formula_references(*cell.formula, edit, index);
      if (shifted != *cell.formula) {
        cell.formula = std::move(shifted);
        changed = true;
      }
    }
  return changed;
}

}  // namespace quodra::doc
