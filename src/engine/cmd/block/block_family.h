// The catalog list of the block family (BLOCK, INSERT, WBLOCK, BASE, the block list
// and property calls), joined with the other families' in the catalog's fixed order
// (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> block_command_specs();

}  // namespace quodra::engine
