// The catalog list of the group family (group, ungroup, groupedit, groups.list,
// -group), joined with the other families' in the catalog's fixed order
// (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> group_command_specs();

}  // namespace quodra::engine
