// The catalog list of the dimension-style family (dimension styles, -DIMSTYLE, the
// current overrides and the style tools), joined with the other families' in the
// catalog's fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> dimstyle_command_specs();
/// DIMSTYLE's update entry, which the catalog lists among the dimensions.
CommandSpec dimstyle_update_command_spec();

}  // namespace quodra::engine
