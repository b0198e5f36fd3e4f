// The catalog lists of the inquiry family, joined with the other families' in the catalog's
// fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> selection_tool_command_specs();  // selecting similar objects, hiding objects
std::vector<CommandSpec> inquiry_command_specs();         // what a drawing holds, regions
std::vector<CommandSpec> utility_command_specs();         // the calculator, FIND, the measures

}  // namespace quodra::engine
