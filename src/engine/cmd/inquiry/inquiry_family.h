// The catalog list of the inquiry commands, joined with the other families' in the catalog's
// fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> inquiry_command_specs();  // what a drawing holds, hiding objects

}  // namespace quodra::engine
