// Table arguments, the table style of a new table and the edit pipeline.
#include "engine/cmd/table/table_edit.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/handle_text.h"
#include "doc/table/table_formula.h"
#include "doc/table/table_grid.h"
#include "doc/table/table_recalc.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "render/table_layout.h"

namespace quodra::engine {

// Reads handles, cells and spans from the JSON arguments of a table call and carries out the edit.
// `edit_table` finds the table, copies it, lets the caller's function change the copy, and then
// recalculates, refits the rows and stores it. Storing is the last step that can fail, so an
// earlier failure leaves the drawing as it was. `stored_table` gives a pointer into the drawing,
// or null when the handle finds nothing or an entity of another kind.
const doc::Table* stored_table(const doc::Drawing& drawing, doc::Handle handle) {
  const doc::SharedEntity* e = doc::entity_by_handle(drawing, handle);
  return e ? (*e)->kind.get_if<doc::Table>() : nullptr;
}

// The result points into `args`, so it must not outlive them.
const nlohmann::json* arg_member(const nlohmann::json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

std::optional<doc::Handle> hex_handle_text(std::string_view text) { return doc::parse_hex_handle_plus(text); }

std::size_t span_arg(const nlohmann::json& args, std::string_view key, std::size_t room) {
  // Raising to 1 comes before the cap, so with a room of 2 a span of 0 gives 1 and 50 gives 2,
  // while a room of 0 gives 0.
  const std::uint64_t n = std::max<std::uint64_t>(arg_unsigned(args, key).value_or(1), 1);
  return static_cast<std::size_t>(std::min<std::uint64_t>(n, room));
}

// A null `handle` counts as absent and falls back to the selection. One that is present but
// unreadable is an error, so a mistyped handle never edits the selected table instead.
std::expected<doc::Handle, CommandError> table_handle_arg(const Session& session, const nlohmann::json& args,
                                                          std::string_view command) {
  if (args.is_object())
    if (auto it = args.find("handle"); it != args.end() && !it->is_null()) {
      // A string is read as hexadecimal, so "10" names handle 16. Whether the handle belongs to a
      // table is left to `edit_table`.
      if (auto h = it->is_string() ? hex_handle_text(it->get_ref<const std::string&>()) : json_value_as_handle(*it)) return *h;
      return std::unexpected(invalid_params(
          command, "`handle`: " + it->dump() + " is not an object handle (a hex string such as \"1A2\")"));
    }
  if (const DocumentSlot* doc = session.current_document(); doc && doc->drawing)
    for (doc::Handle h : doc->selection)
      if (stored_table(*doc->drawing, h)) return h;
  return std::unexpected(invalid_params(command, "`handle` of a table is required"));
}

std::expected<CellPosition, std::string> cell_position_arg(const nlohmann::json& args, std::size_t cols,
                                                           std::size_t rows) {
  const auto row = arg_unsigned(args, "row");
  if (!row) return std::unexpected("`row` is required");
  const auto col = arg_unsigned(args, "col");
  if (!col) return std::unexpected("`col` is required");
  // Positions count from 0, so row 3 of a 3-row table is outside. The comparison is made in 64
  // bits, before the values are narrowed.
  if (*row < rows && *col < cols) return CellPosition{static_cast<std::size_t>(*row), static_cast<std::size_t>(*col)};
  return std::unexpected("cell (" + std::to_string(*row) + ", " + std::to_string(*col) + ") is outside the " +
                         std::to_string(rows) + "\u00d7" + std::to_string(cols) + " table");
}

// Returned by value, so the style does not depend on the drawing staying alive. If CTABLESTYLE
// names a style the drawing lacks, the first style is taken, even when there is one called
// "Standard".
doc::TableStyle current_table_style(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return doc::standard_table_style();
  const doc::Drawing& d = *doc->drawing;
  std::string name = "Standard";
  if (const doc::HeaderValue* v = doc::header_var(d.header, "CTABLESTYLE"))
    if (const auto* text = std::get_if<std::string>(v)) name = *text;
  if (const doc::TableStyle* s = doc::table_style_by_name(d, name)) return *s;
  if (!d.table_styles.empty()) return d.table_styles.front();
  return doc::standard_table_style();
}

// An empty result means the formula parses; it is not evaluated here.
std::optional<std::string> formula_refusal(std::string_view formula) {
  auto parsed = doc::parse_table_formula(formula);
  if (parsed) return std::nullopt;
  return std::string(doc::formula_error_text(parsed.error()));
}

HandlerResult edit_table(Session& session, const nlohmann::json& args, std::string_view command,
                         const TableCopyEdit& edit) {
  auto handle = table_handle_arg(session, args, command);
  if (!handle) return std::unexpected(handle.error());
  if (entity_is_locked(session, *handle)) return std::unexpected(locked_layer_message(1));
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Table* stored = stored_table(*doc->drawing, *handle);
  if (!stored) return std::unexpected(invalid_params(command, "object is not a table"));
  doc::Table copy = *stored;
  // Edits index `cells[r][c]` by the sizes of `row_heights` and `col_widths`, so the grid is
  // brought into order before they run.
  doc::normalize_table_grid(copy);
  if (auto r = edit(copy); !r) return std::unexpected(r.error());
  // Runs after the edit so that formulas see the new contents, and before the row heights, which
  // are worked out from the copy's texts.
  recalculate_table_in(*doc->drawing, copy);
  // A row grows to hold a text that wraps to more lines than it had room for.
  copy.row_heights = render::table_row_heights_for_texts(*doc->drawing, copy);
  if (auto r = active_doc_set_entity_geometry(session, *handle, doc::EntityKind(std::move(copy))); !r)
    return std::unexpected(r.error());
  // The table keeps its handle, so the reply names the one found above.
  return created_handle_json(*handle);
}

}  // namespace quodra::engine
