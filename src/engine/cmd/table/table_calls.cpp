// The structured table calls.
#include "engine/cmd/table/table_calls.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/table/table_grid.h"
#include "engine/args/call_args.h"
#include "engine/args/json_value_texts.h"
#include "engine/cmd/table/table_edit.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/entities/table_recalculation.h"
#include "engine/session/session.h"
#include "render/table_layout.h"

namespace quodra::engine {

namespace {

using table_detail::Edit;

// The limit counts bytes, not characters, so a text with multi-byte UTF-8 letters reaches it with
// fewer letters. The key names the parameter at fault, for example `cells` or `title`.
std::string too_long(std::string_view key) {
  return "`" + std::string(key) + "`: a cell text may hold at most " + std::to_string(kMaxTableCellTextBytes) +
         " bytes";
}

// A JSON null counts as a parameter not given, and args that are not an object have none. The
// pointer refers into args, so use it only while args lives unchanged.
const Json* member(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() || it->is_null() ? nullptr : &*it;
}

// A number that is finite and above 0, else none: the callers fall back quietly.
std::optional<double> positive_size(const Json& args, std::string_view key) {
  // So a height of -1, a width of "wide" and a missing value all end the same way, with the
  // caller's fallback and no error.
  const Json* v = member(args, key);
  if (!v || !v->is_number()) return std::nullopt;
  const double d = v->get<double>();
  return std::isfinite(d) && d > 0 ? std::optional(d) : std::nullopt;
}

// Rows beyond the table limit are dropped here, not refused: 2500 given rows with a limit of 2000
// come out as 2000 and then pass the bounds check in table_create_api. Rows may differ in length.
std::vector<std::vector<std::string>> cells_arg(const Json& args) {
  std::vector<std::vector<std::string>> rows;
  const Json* cells = member(args, "cells");
  if (!cells || !cells->is_array()) return rows;
  const std::size_t n = std::min(cells->size(), doc::kMaxTableRows);
  rows.reserve(n);
  for (std::size_t i = 0; i < n; ++i) rows.push_back(json_values_as_texts((*cells)[i], doc::kMaxTableCols));
  return rows;
}

// A text of exactly the limit passes. It checks one row at a time, so it serves both the rows of
// `cells` and the header.
bool any_too_long(const std::vector<std::string>& texts) {
  return std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return t.size() > kMaxTableCellTextBytes; });
}

}  // namespace

HandlerResult table_create_api(Session& session, const Json& args) {
  constexpr std::string_view id = "table";
  auto at = require_point_arg(args, "at", id);
  if (!at) return std::unexpected(at.error());
  doc::TableBuildInput in;
  in.x = at->x;
  in.y = at->y;
  in.cells = cells_arg(args);
  // The longest row gives the default column count: [["a","b"],["c"]] makes a table of two columns
  // and two rows.
  std::size_t longest = 0;
  for (const auto& row : in.cells) longest = std::max(longest, row.size());
  // Without `rows` or cells there is still one row. The counts stay 64 bits wide until the bounds
  // check below, so the casts after it lose nothing. An explicit 0 is accepted for rows but not
  // for columns, which allows a table that is only a title.
  const std::uint64_t rows = arg_unsigned(args, "rows").value_or(std::max<std::size_t>(in.cells.size(), 1));
  const std::uint64_t cols = arg_unsigned(args, "cols").value_or(std::max<std::size_t>(longest, 1));
  if (rows > doc::kMaxTableRows || cols == 0 || cols > doc::kMaxTableCols)
    return std::unexpected(invalid_params(id, "rows must be \u2264 " + std::to_string(doc::kMaxTableRows) +
                                                  " and columns 1..=" + std::to_string(doc::kMaxTableCols)));
  in.rows = static_cast<std::size_t>(rows);
  in.cols = static_cast<std::size_t>(cols);
  // A missing height or width is accepted, but one that is given and not positive is refused. This
  // is stricter than positive_size, which the insert calls use.
  auto row_height = require_positive_number_arg(args, "rowHeight", id, false);
  if (!row_height) return std::unexpected(row_height.error());
  auto col_width = require_positive_number_arg(args, "colWidth", id, false);
  if (!col_width) return std::unexpected(col_width.error());
  in.row_height = *row_height;
  in.col_width = *col_width;
  // Any array sets in.header, even an empty one. An entry that is not a string becomes an empty
  // text and keeps its place, so [5, "h"] still puts "h" in the second column.
  if (const Json* header = member(args, "header"); header && header->is_array()) {
    std::vector<std::string>& texts = in.header.emplace();
    // Texts beyond the column count are dropped by the construction anyway.
    const std::size_t n = std::min(header->size(), doc::kMaxTableCols);
    for (std::size_t i = 0; i < n; ++i)
      texts.push_back((*header)[i].is_string() ? (*header)[i].get<std::string>() : std::string());
  }
  const doc::TableStyle style = current_table_style(session);
  if (const Json* title = member(args, "title"); title && title->is_string()) in.title = title->get<std::string>();
  // All length checks come before the table is built and added, so a refusal leaves the drawing as
  // it was.
  if (std::any_of(in.cells.begin(), in.cells.end(), any_too_long)) return std::unexpected(invalid_params(id, too_long("cells")));
  if (in.header && any_too_long(*in.header)) return std::unexpected(invalid_params(id, too_long("header")));
  if (in.title && in.title->size() > kMaxTableCellTextBytes)
    return std::unexpected(invalid_params(id, too_long("title")));
  doc::Table table = doc::build_table_geometry(style, in);
  // A row grows to hold a text that wraps to more lines than it had room for.
  if (const DocumentSlot* doc = session.current_document(); doc && doc->drawing)
    table.row_heights = render::table_row_heights_for_texts(*doc->drawing, table);
  // The table is moved from here on, so its row heights have to be final by now.
  auto h = add_entity_to_current_space(session, doc::EntityKind(std::move(table)));
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

HandlerResult table_set_api(Session& session, const Json& args) {
  constexpr std::string_view id = "table.set";
  // A `text` that is missing or not a string leaves this empty, so a call with {"text": 5} and no
  // formula clears the cell.
  std::string text;
  if (const Json* t = member(args, "text"); t && t->is_string()) text = t->get<std::string>();
  std::optional<std::string> formula;
  // A `formula` string wins over `text`. It is trimmed and gets its "=" when it has none: "
  // Sum(A1:A2) " becomes "=Sum(A1:A2)". Without it, a text whose first non-blank character is "="
  // is taken as the formula; other texts keep their blanks.
  if (const Json* f = member(args, "formula"); f && f->is_string()) {
    std::string trimmed(base::trim_ascii(f->get_ref<const std::string&>()));
    formula = trimmed.starts_with('=') ? trimmed : "=" + trimmed;
  } else if (std::string_view trimmed = base::trim_ascii(text); trimmed.starts_with('=')) {
    formula = std::string(trimmed);
  }
  // This check needs no table, so it comes before edit_table looks for one: a bad formula is
  // refused whatever the handle says. The byte limit applies to plain texts only.
  if (formula) {
    if (auto code = formula_refusal(*formula))
      return std::unexpected(invalid_params(id, *code + ": not a formula Quodra can evaluate: " + *formula));
  } else if (text.size() > kMaxTableCellTextBytes) {
    return std::unexpected(invalid_params(id, too_long("text")));
  }
  // The edit moves text and formula out of the enclosing function, so it can do its work only
  // once.
  return edit_table(session, args, id, [&](doc::Table& t) -> Edit {
    // The column count goes before the row count here; swapped, the range check would be wrong for
    // a table that is not square.
    auto at = cell_position_arg(args, t.col_widths.size(), t.row_heights.size());
    if (!at) return std::unexpected(invalid_params(id, at.error()));
    doc::set_table_cell(t, at->row, at->col, std::move(text), std::move(formula));
    return {};
  });
}

// Without `row` the new row goes at the end, and a position past the end means the end too: 99 in
// a table of three rows inserts at 3. The minimum is taken in 64 bits, before the cast.
HandlerResult table_insert_row_api(Session& session, const Json& args) {
  constexpr std::string_view id = "table.insertrow";
  return edit_table(session, args, id, [&](doc::Table& t) -> Edit {
    const std::size_t rows = t.row_heights.size();
    if (rows >= doc::kMaxTableRows) return std::unexpected(invalid_params(id, "too many rows"));
    const auto at = static_cast<std::size_t>(std::min<std::uint64_t>(arg_unsigned(args, "row").value_or(rows), rows));
    // The default height is that of the last row, wherever the new one goes. A table without rows
    // uses 5/3 of its text height, so a text height of 3 gives 5.
    const double fallback = rows ? t.row_heights.back() : 5.0 * t.text_height / 3.0;
    doc::insert_table_row(t, at, positive_size(args, "height").value_or(fallback));
    return {};
  });
}

HandlerResult table_delete_row_api(Session& session, const Json& args) {
  constexpr std::string_view id = "table.deleterow";
  // Unlike an insert, a delete has no default position and does not clamp: a missing row and one
  // past the end are both refused, and so is deleting the last remaining row.
  return edit_table(session, args, id, [&](doc::Table& t) -> Edit {
    const auto row = arg_unsigned(args, "row");
    if (!row) return std::unexpected(invalid_params(id, "`row` is required"));
    if (t.row_heights.size() <= 1 || *row >= t.row_heights.size())
      return std::unexpected(invalid_params(id, "no such row (a table keeps at least one row)"));
    doc::delete_table_row(t, static_cast<std::size_t>(*row));
    return {};
  });
}

HandlerResult table_insert_col_api(Session& session, const Json& args) {
  constexpr std::string_view id = "table.insertcol";
  return edit_table(session, args, id, [&](doc::Table& t) -> Edit {
    const std::size_t cols = t.col_widths.size();
    if (cols >= doc::kMaxTableCols) return std::unexpected(invalid_params(id, "too many columns"));
    // The position works as for rows: missing or too large means after the last column.
    const auto at = static_cast<std::size_t>(std::min<std::uint64_t>(arg_unsigned(args, "col").value_or(cols), cols));
    doc::insert_table_column(t, at, positive_size(args, "width").value_or(cols ? t.col_widths.back() : 2.5));
    return {};
  });
}

HandlerResult table_delete_col_api(Session& session, const Json& args) {
  constexpr std::string_view id = "table.deletecol";
  // The rules match table.deleterow: the column must be named and exist, and one column must
  // remain.
  return edit_table(session, args, id, [&](doc::Table& t) -> Edit {
    const auto col = arg_unsigned(args, "col");
    if (!col) return std::unexpected(invalid_params(id, "`col` is required"));
    if (t.col_widths.size() <= 1 || *col >= t.col_widths.size())
      return std::unexpected(invalid_params(id, "no such column (a table keeps at least one column)"));
    doc::delete_table_column(t, static_cast<std::size_t>(*col));
    return {};
  });
}

HandlerResult table_merge_api(Session& session, const Json& args) {
  constexpr std::string_view id = "table.merge";
  return edit_table(session, args, id, [&](doc::Table& t) -> Edit {
    const std::size_t rows = t.row_heights.size(), cols = t.col_widths.size();
    // The position has to be checked before the spans: the subtractions below are unsigned and
    // would wrap around for a cell outside the table.
    auto at = cell_position_arg(args, cols, rows);
    if (!at) return std::unexpected(invalid_params(id, at.error()));
    // The room left from the cell to the table's edge caps each span. From row 1 of three rows, a
    // request for 10 rows gives 2.
    const std::size_t span_rows = span_arg(args, "rows", rows - at->row);
    const std::size_t span_cols = span_arg(args, "cols", cols - at->col);
    // This looks at the capped spans, so asking for three rows from the bottom right cell is
    // refused as a merge of one cell.
    if (span_rows == 1 && span_cols == 1)
      return std::unexpected(invalid_params(id, "merge at least two cells (`rows` / `cols`)"));
    doc::merge_table_cells(t, {static_cast<std::uint32_t>(at->row), static_cast<std::uint32_t>(at->col),
                               static_cast<std::uint32_t>(span_rows), static_cast<std::uint32_t>(span_cols)});
    return {};
  });
}

HandlerResult table_unmerge_api(Session& session, const Json& args) {
  constexpr std::string_view id = "table.unmerge";
  // The cell may be any one the merge covers, not just its first. A cell outside every merge is no
  // error.
  return edit_table(session, args, id, [&](doc::Table& t) -> Edit {
    auto at = cell_position_arg(args, t.col_widths.size(), t.row_heights.size());
    if (!at) return std::unexpected(invalid_params(id, at.error()));
    doc::unmerge_table_cell(t, at->row, at->col);
    return {};
  });
}

HandlerResult table_recalc_api(Session& session, const Json& args) {
  // Unset means every table. A handle that is not a string, or whose text does not parse as a
  // handle, leaves it unset as well.
  std::optional<std::vector<doc::Handle>> handles;
  if (const Json* h = member(args, "handle"); h && h->is_string())
    if (auto one = hex_handle_text(h->get_ref<const std::string&>())) handles = std::vector{*one};
  auto n = recalculate_tables(session, handles);
  if (!n) return std::unexpected(n.error());
  return Json{{"changed", *n}};
}

}  // namespace quodra::engine
