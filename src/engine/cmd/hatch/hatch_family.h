// The catalog list of the hatch commands, joined with the other families' in the catalog's
// fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> hatch_command_specs();  // hatch and gradient
/// `hatch.patterns`, which the catalog lists with the property commands.
CommandSpec hatch_patterns_command_spec();

}  // namespace quodra::engine
