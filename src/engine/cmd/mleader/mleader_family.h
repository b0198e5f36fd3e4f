// The catalog list of the multileader family (mleader, leader and the multileader
// edits), joined with the other families' in the catalog's fixed order
// (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

/// MLEADER and LEADER, which the catalog lists among the dimensions.
std::vector<CommandSpec> leader_command_specs();
/// The five multileader edits: add and remove leaders, align and collect.
std::vector<CommandSpec> mleader_edit_command_specs();

}  // namespace quodra::engine
