// Catalog entries of the table commands: TABLE typed or called, and the grid edits.
#include <nlohmann/json.hpp>

#include "engine/cmd/table/table_calls.h"
#include "engine/cmd/table/table_command.h"
#include "engine/cmd/table/table_family.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

namespace {

CommandSpec grid_edit(std::string_view id, std::string_view title, std::string_view arguments, CommandHandler handler) {
  return CommandSpec{.id = id,
                     .title = title,
                     .argument_text = arguments,
                     .precondition = require_document,
                     .handler = handler,
                     .edits_drawing = true};
}

}  // namespace

std::vector<CommandSpec> table_command_specs() {
  return {
      CommandSpec{.id = "table",
                  .title = "Table...",
                  .menu_path = {"Draw", "Table..."},
                  .aliases = {"tb"},
                  .argument_text = "{at: [x,y], rows (data rows), cols, rowHeight?, colWidth?, cells?: [[text]], "
                                   "title?: text, header?: [text]}",
                  .factory = table_command_factory,
                  .precondition = require_document,
                  .handler = table_create_api,
                  .edits_drawing = true},
      grid_edit("table.set", "Set Table Cell",
                "{handle, row, col, text? (text starting with = is a formula), formula?: \"=Sum(A2:A5)\"}",
                table_set_api),
      grid_edit("table.insertrow", "Insert Row", "{handle, row? (insert before; default: append), height?}",
                table_insert_row_api),
      grid_edit("table.deleterow", "Delete Row", "{handle, row}", table_delete_row_api),
      grid_edit("table.insertcol", "Insert Column", "{handle, col? (insert before; default: append), width?}",
                table_insert_col_api),
      grid_edit("table.deletecol", "Delete Column", "{handle, col}", table_delete_col_api),
      grid_edit("table.merge", "Merge Cells", "{handle, row, col, rows, cols}", table_merge_api),
      grid_edit("table.unmerge", "Unmerge Cells", "{handle, row, col}", table_unmerge_api),
      grid_edit("table.recalc", "Recalculate Table Formulas", "{handle?} (default: every table) \u2192 {changed}",
                table_recalc_api),
  };
}

}  // namespace quodra::engine
