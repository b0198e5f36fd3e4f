// The catalog list of the dimension family (dimlinear, dimaligned, dimordinate, dim,
// dimcontinue, dimbaseline), joined with the other families' in the catalog's fixed
// order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> dim_command_specs();
/// dimjogged: built here with the radial dimensions, listed in the dimension-edit group
/// after dimedit.oblique.
std::vector<CommandSpec> dim_jogged_command_specs();

}  // namespace quodra::engine
