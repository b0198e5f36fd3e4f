// The catalog list of the comparison commands, joined with the other families' in the catalog's
// fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> compare_command_specs();  // drawing comparison

}  // namespace quodra::engine
