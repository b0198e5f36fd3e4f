// The catalog lists of the draw commands, joined with the other families' in the catalog's
// fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> draw_command_specs();  // the basic draw commands
std::vector<CommandSpec> draw_variant_specs();  // alternative constructions

}  // namespace quodra::engine
