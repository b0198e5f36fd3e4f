// The catalog list of the Block Editor family (bedit, bsave, bsaveas, bclose), joined
// with the other families' in the catalog's fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> bedit_command_specs();

}  // namespace quodra::engine
