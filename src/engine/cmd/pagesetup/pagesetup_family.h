// The catalog list of the page setup family (page setups, named page setups, viewport
// properties, plotting of sheets), joined with the other families' in the catalog's
// fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> pagesetup_command_specs();
std::vector<CommandSpec> plot_style_assignment_specs();  // plotstyle, convertpstyles

}  // namespace quodra::engine
