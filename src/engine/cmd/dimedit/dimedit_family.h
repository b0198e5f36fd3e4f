// The catalog list of the dimension-edit family (dimedit, dimtedit, dimoverride,
// dimreassociate, dimdisassociate, dimjogline, dimbreak, diminspect, dimspace,
// tolerance), joined with the other families' in the catalog's fixed order
// (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> dimension_edit_command_specs();
/// The overrides, reassociation, text placement and spacing of dimensions, which the
/// catalog lists in the dimension group.
std::vector<CommandSpec> dimension_group_edit_specs();
/// The break-line symbol entry, listed last among the draw constructions.
CommandSpec breakline_command_spec();

}  // namespace quodra::engine
