// The catalog list of the block data family (data extraction, block replacement,
// burst), joined with the other families' in the catalog's fixed order
// (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> blockdata_command_specs();

}  // namespace quodra::engine
