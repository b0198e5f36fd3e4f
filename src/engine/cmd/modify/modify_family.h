// The catalog list of the modify commands (erase, move, copy, rotate, scale, mirror,
// explode; align and mocoro apart),
// joined with the other families' in the catalog's fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> modify_command_specs();
/// ALIGN and MOCORO, which the catalog lists with the curve edits.
std::vector<CommandSpec> modify_curve_edit_specs();

}  // namespace quodra::engine
