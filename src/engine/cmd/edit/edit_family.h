// The catalog list of the edit commands, joined with the other families' in the catalog's
// fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> edit_command_specs();  // undo and redo, clipboard, select, reverse/chspace/flatten

}  // namespace quodra::engine
