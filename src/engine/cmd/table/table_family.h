// The catalog list of the table commands, joined with the other families' in the
// catalog's fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

/// table, table.set, table.insertrow, table.deleterow, table.insertcol,
/// table.deletecol, table.merge, table.unmerge, then the cell commands and the break
/// and data-link commands.
std::vector<CommandSpec> table_command_specs();
/// tablestyle.cellstyle, table.cellstyle, table.formula, table.recalc, tabledit,
/// tableexport.
std::vector<CommandSpec> table_cell_command_specs();

}  // namespace quodra::engine
