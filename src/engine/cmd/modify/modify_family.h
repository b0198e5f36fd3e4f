// The catalog list of the modify commands (erase, move, copy, rotate, scale, mirror,
// explode, align, mocoro),
// joined with the other families' in the catalog's fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> modify_command_specs();

}  // namespace quodra::engine
