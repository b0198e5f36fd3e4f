// The catalog list of the attribute commands, joined with the other families' in the
// catalog's fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> attrib_command_specs();  // ATTDEF, ATTEDIT, -ATTEDIT, ATTSYNC, BATTMAN, ATTDISP

}  // namespace quodra::engine
