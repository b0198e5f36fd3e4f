// The catalog list of FILLET and CHAMFER, joined with the other families' in the
// catalog's fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> fillet_command_specs();

}  // namespace quodra::engine
