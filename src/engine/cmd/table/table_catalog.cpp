// Catalog entries of the table commands: TABLE typed or called, the grid edits, the
// cell commands, breaks and data links.
#include <nlohmann/json.hpp>

#include "engine/cmd/table/cell_calls.h"
#include "engine/cmd/table/cell_style_edit.h"
#include "engine/cmd/table/table_calls.h"
#include "engine/cmd/table/table_command.h"
#include "engine/cmd/table/table_family.h"
#include "engine/cmd/table/table_links.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

namespace {

// Builds the catalog entries that tie a table command's id to its title, argument text, structured
// handler and, for some, a factory that starts it interactively. The two helpers shorten the
// entries whose fields are mostly empty: `grid_edit` passes a null factory, `cell_command` a real
// one. `table_command_specs` returns the combined list, which it makes from its own entries, then
// those of `table_cell_command_specs`, then the break entries. The vectors are built anew on each
// call and share no state.
CommandSpec grid_edit(std::string_view id, std::string_view title, std::string_view arguments, StructuredHandler handler) {
  return command_entry(id, title, {}, {}, arguments, nullptr, handler);
}

// For an entry that has a factory as well as a handler. With a handler alone, `grid_edit` is
// enough.
CommandSpec cell_command(std::string_view id, std::string_view title, std::string_view arguments,
                         CommandFactory factory, StructuredHandler handler) {
  return command_entry(id, title, {}, {}, arguments, factory, handler);
}

}  // namespace

// `table_command_specs` appends this whole list to its own, so an entry added here must not be
// repeated there, or the combined list would hold its id twice.
QUODRA_CATALOG_LIST std::vector<CommandSpec> table_cell_command_specs() {
  // The argument texts are plain strings that nothing here compares with what the handlers read,
  // so a changed argument has to be changed in both places. Neighbouring literals are joined
  // without a separator: each piece needs its own trailing comma and blank.
  return {
      cell_command("tablestyle.cellstyle", "Table Cell Style",
                   "{style? (table style; default current), name (cell style: Title, Header, Data or your own), "
                   "textStyle?, textHeight?, textColor?, fill?: color | \"none\", align?: TL|TC|TR|ML|MC|MR|BL|BC|BR "
                   "or 1..9, margin?, marginH?, marginV?, borders?: {all|outside|inside|top|insideH|bottom|left|"
                   "insideV|right: {visible?, color?, lineweight? (mm or ByBlock)}}, format?: "
                   "general|decimal|percent|text, precision? (0..8), merge?: bool, delete?: bool} \u2192 cellStyles",
                   new_tablestyle_cellstyle_command, tablestyle_cellstyle_api),
      grid_edit("table.cellstyle", "Set Table Cell Style",
                "{handle, style (cell style name; \"\" = by position), row?, col?, rows?, cols?} (rows without col: "
                "the row style)",
                table_cellstyle_api),
      grid_edit("table.formula", "Insert Table Formula",
                "{handle, row, col, function: sum|average|count|min|max|cell|equation, range?: \"A2:B5\" (default: "
                "the cells above), cell?: \"A1\", expression?: \"A1*2\"}",
                table_formula_api),
      grid_edit("table.recalc", "Recalculate Table Formulas", "{handle?} (default: every table) \u2192 {changed}",
                table_recalc_api),
      cell_command("tabledit", "Edit Table Cell", "{handle?, at: [x,y] | row+col, text (=\u2026 for a formula)}",
                   new_tabledit_command, tabledit_api),
      cell_command("tableexport", "Export Table",
                   "{handle, path? (.csv), separator?: \",\" | \"\\t\"} \u2192 {csv, rows, cols, path?}",
                   new_tableexport_command, tableexport_api),
  };
}

QUODRA_CATALOG_LIST std::vector<CommandSpec> table_command_specs() {
  // The `table` entry is written out field by field because the helpers take no menu path, alias
  // or precondition.
  std::vector<CommandSpec> specs = {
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
  };
  // `more` is a copy on purpose. The elements of a braced list are const, so entries could not be
  // moved out of them directly; the copy can be emptied into `specs`.
  for (auto more : {table_cell_command_specs(), table_break_command_specs()})
    for (CommandSpec& entry : more) specs.push_back(std::move(entry));
  // The order is fixed by the steps above: `table` at index 0, the seven grid edits at 1 to 7, the
  // six cell entries at 8 to 13, and the break entries from 14 on.
  return specs;
}

}  // namespace quodra::engine
