// Cell styles, data links and break settings of a table.
#include "engine/cmd/table/table_editors.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/table/table_grid.h"
#include "engine/args/call_args.h"
#include "engine/cmd/table/table_edit.h"

namespace quodra::engine {

namespace {

using table_detail::Edit;

// Supplies the changes that `edit_table` makes to its copy of a table: cell styles, the data link
// and break settings. Each editor passes a lambda that runs before `edit_table` returns, which is
// why it can capture the caller's arguments by reference. An error returned from the lambda drops
// the copy, so nothing is stored. `joined` only builds the list of style names for a refusal.
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

HandlerResult apply_table_cell_style(Session& session, const Json& args, std::string_view command,
                                     const std::vector<doc::TableStyle>& styles, std::string_view name) {
  return edit_table(session, args, command, [&](doc::Table& t) -> Edit {
    // Stays in use when no style in `styles` has the table's style name. Names are compared
    // without regard to ASCII case, and the first match wins.
    doc::TableStyle style = doc::standard_table_style();
    for (const doc::TableStyle& s : styles)
      if (base::ascii_iequal(s.name, t.style)) {
        style = s;
        break;
      }
    // The empty name skips this check because it clears a style instead of choosing one.
    if (!name.empty() && !doc::table_has_cell_style(style, name))
      return std::unexpected(invalid_params(command, "table style " + style.name + " has no cell style " +
                                                         std::string(name) + " (it has " +
                                                         joined(doc::table_cell_style_names(style)) + ")"));
    const std::size_t rows = t.row_heights.size(), cols = t.col_widths.size();
    const std::uint64_t row = arg_unsigned(args, "row").value_or(0);
    // This also refuses row 0 of a table without rows, so `rows - first` below is at least 1.
    if (row >= rows) return std::unexpected(invalid_params(command, "row " + std::to_string(row) + " is outside the table"));
    // A span that is too long is cut at the last row: `row` 2 with `rows` 50 in a 4-row table
    // covers rows 2 and 3.
    const std::size_t first = static_cast<std::size_t>(row), count = span_arg(args, "rows", rows - first);
    const auto col = arg_unsigned(args, "col");
    if (!col) {
      // `row_styles` may be shorter than the grid, a missing or empty name meaning the style by
      // position. It is only grown here; the loop after the assignments drops empty names from its
      // end, so clearing the last styled rows shortens it again.
      if (t.row_styles.size() < first + count) t.row_styles.resize(first + count);
      for (std::size_t r = first; r < first + count; ++r) {
        t.row_styles[r] = std::string(name);
        // Cells styled one by one would otherwise keep their own names under the new row style.
        for (doc::TableCell& cell : t.cells[r]) cell.style.clear();
      }
      while (!t.row_styles.empty() && t.row_styles.back().empty()) t.row_styles.pop_back();
      return {};
    }
    if (*col >= cols)
      return std::unexpected(invalid_params(command, "column " + std::to_string(*col) + " is outside the table"));
    const std::size_t first_col = static_cast<std::size_t>(*col), col_count = span_arg(args, "cols", cols - first_col);
    // A block writes to the cells alone and leaves `row_styles` as it is.
    for (std::size_t r = first; r < first + count; ++r)
      for (std::size_t c = first_col; c < first_col + col_count; ++c) t.cells[r][c].style = std::string(name);
    return {};
  });
}

HandlerResult clear_table_data_link(Session& session, const Json& args, std::string_view command) {
  return edit_table(session, args, command, [](doc::Table& t) -> Edit {
    // Only the link goes; the cell texts it brought in stay.
    t.data_link.reset();
    return {};
  });
}

HandlerResult set_table_data_link(Session& session, const Json& args, std::string_view command, std::string path,
                                  std::optional<std::uint64_t> start_row) {
  return edit_table(session, args, command, [&](doc::Table& t) -> Edit {
    // The start may equal the row count, one past the last row, but not exceed it: 99 in a 3-row
    // table becomes 3.
    const std::uint64_t start = std::min<std::uint64_t>(start_row.value_or(t.title ? 1 : 0), t.row_heights.size());
    t.data_link = doc::DataLink{std::move(path), start};
    return {};
  });
}

HandlerResult refresh_table_from_data_link(Session& session, const Json& args, std::string_view command,
                                           std::uint64_t start_row, const std::vector<std::vector<std::string>>& data,
                                           std::pair<std::uint64_t, std::uint64_t>& size) {
  return edit_table(session, args, command, [&](doc::Table& t) -> Edit {
    doc::fill_table_from_rows(t, static_cast<std::size_t>(std::min<std::uint64_t>(start_row, doc::kMaxTableRows)), data);
    // Taken after the fill, which can enlarge the grid, but before the table is stored. Use `size`
    // only when the call succeeded.
    size = {t.row_heights.size(), t.col_widths.size()};
    return {};
  });
}

HandlerResult apply_table_breaks(Session& session, const Json& args, std::string_view command,
                                 const TableBreakChange& change) {
  // A value that is not a boolean counts as absent, so the setting keeps its current value.
  auto flag = [&](std::string_view key) -> std::optional<bool> {
    if (!args.is_object()) return std::nullopt;
    auto it = args.find(key);
    return it != args.end() && it->is_boolean() ? std::optional(it->get<bool>()) : std::nullopt;
  };
  return edit_table(session, args, command, [&](doc::Table& t) -> Edit {
    const doc::TableBreak absent = doc::absent_table_breaks();
    // Starts from the table's own breaks, or from the defaults when it has none, so settings that
    // are not given survive.
    doc::TableBreak b = t.breaks.value_or(absent);
    // An explicit `enabled` decides. Without it a positive height switches breaks on, while a
    // height of 0 does not switch them off.
    if (auto on = flag("enabled"))
      b.enabled = *on;
    else
      b.enabled = b.enabled || (change.height && *change.height > 0);
    if (change.direction) b.direction = *change.direction;
    if (auto v = flag("repeatTop")) b.repeat_top = *v;
    if (auto v = flag("repeatBottom")) b.repeat_bottom = *v;
    if (change.height) b.height = *change.height;
    if (change.heights) b.heights = *change.heights;
    if (change.spacing) b.spacing = *change.spacing;
    if (flag("resetPositions") == true) b.offsets.clear();
    // Breaks equal to the defaults are stored as none at all, so a table whose settings are all
    // put back looks like one that never had any.
    if (b == absent)
      t.breaks.reset();
    else
      t.breaks = std::move(b);
    return {};
  });
}

}  // namespace quodra::engine
