// The catalog list of the array commands (array, arrayrect, arraypolar,
// arrayedit, arrayclose, -array), joined with the other families' in the catalog's fixed order
// (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> array_command_specs();
/// ARRAYPATH, which the catalog lists with the curve edits.
CommandSpec arraypath_command_spec();

}  // namespace quodra::engine
