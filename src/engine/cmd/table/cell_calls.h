// The table cell calls: cell styles of cells and rows, the cell under a point and its
// edit, formulas built from a function and a range, and export as delimited text;
// with TABLEDIT and TABLEEXPORT typed at the command line.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;
struct DocumentSlot;

struct TableCellHit {
  doc::Handle handle;
  std::size_t row = 0;
  std::size_t col = 0;
  friend bool operator==(const TableCellHit&, const TableCellHit&) = default;
};
/// The first table in draw order with a cell under the point, in the space work goes
/// to (model space through a floating viewport). Reads only.
std::optional<TableCellHit> table_cell_at_point(const Session& session, geom::Vec2 p);

HandlerResult table_cellstyle_api(Session& session, const Json& args);
HandlerResult tabledit_api(Session& session, const Json& args);
HandlerResult table_formula_api(Session& session, const Json& args);
HandlerResult tableexport_api(Session& session, const Json& args);

/// The drawing's path with the extension "csv", else "table.csv".
std::string default_export_path(const DocumentSlot* doc);

/// The first selected handle that names a table (model space first, then layouts).
std::optional<doc::Handle> first_table_of(const Session& session, const std::vector<doc::Handle>& handles);

/// "Select a table": the first prompt of a typed command that works on one table.
Prompt select_table_prompt();
/// Its input: a selection or a point chooses the table (or echoes why not); Enter and
/// Esc cancel. The step to answer with.
Step choose_table_step(Session& session, const CommandInput& in, std::optional<doc::Handle>& table);

std::expected<CommandPtr, CommandError> new_tabledit_command(Session& session);
std::expected<CommandPtr, CommandError> new_tableexport_command(Session& session);

}  // namespace quodra::engine
