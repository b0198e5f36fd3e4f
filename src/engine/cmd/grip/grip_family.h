// The catalog list of the grip commands, joined with the other families' in the catalog's
// fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> grip_command_specs();  // grip edits

}  // namespace quodra::engine
