// The catalog list of the layer commands, joined with the other families' in the
// catalog's fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

/// layer, layer.new … laydel, then the layer-state file entries.
std::vector<CommandSpec> layer_command_specs();

}  // namespace quodra::engine
