// The catalog list of the edit commands, joined with the other families' in the catalog's
// fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> edit_command_specs();         // undo and redo, clipboard and selection
std::vector<CommandSpec> object_list_command_specs();  // reverse, change space, flatten

}  // namespace quodra::engine
