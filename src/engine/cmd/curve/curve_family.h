// The catalog list of the curve edits (offset, break, break at point, join), joined
// with the other families' in the catalog's fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> curve_command_specs();
/// LENGTHEN, BLEND and NCOPY, which the catalog lists with the curve edits.
std::vector<CommandSpec> curve_shaping_specs();

}  // namespace quodra::engine
