// The catalog list of the dynamic block family (a block's dynamic model, a reference's
// state, grips and properties, property setting and grip dragging), joined with the
// other families' in the catalog's fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> dynblock_command_specs();

}  // namespace quodra::engine
