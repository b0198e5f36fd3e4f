// The catalog list of the multileader family (mleader, leader and the multileader
// edits), joined with the other families' in the catalog's fixed order
// (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> mleader_command_specs();

}  // namespace quodra::engine
