// The catalog list of the table commands, joined with the other families' in the
// catalog's fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

/// table, table.set, table.insertrow, table.deleterow, table.insertcol,
/// table.deletecol, table.merge, table.unmerge, table.recalc.
std::vector<CommandSpec> table_command_specs();

}  // namespace quodra::engine
