// The catalog list of the view commands, joined with the other families' in the catalog's
// fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> view_command_specs();  // zoom, pan, regen, views

}  // namespace quodra::engine
