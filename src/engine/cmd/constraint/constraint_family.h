// The catalog list of the constraint commands, joined with the other families' in the
// catalog's fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> constraint_command_specs();  // geometric and dimensional constraints

}  // namespace quodra::engine
