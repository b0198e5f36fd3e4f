// The catalog list of the layer commands, joined with the other families' in the
// catalog's fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

/// layer, layer.new … laydel, the layer-state file entries, rename, then the block
/// description and PICKSTYLE, which wait for the block and group families.
std::vector<CommandSpec> layer_command_specs();

}  // namespace quodra::engine
