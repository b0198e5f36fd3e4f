// The catalog list of the order family (draw order, annotations to the front, hatches
// to the back, match properties), joined with the other families' in the catalog's
// fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> draworder_command_specs();

}  // namespace quodra::engine
