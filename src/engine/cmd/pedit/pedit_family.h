// The catalog list of PEDIT, joined with the other families' in the catalog's fixed
// order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

/// pedit.
std::vector<CommandSpec> pedit_command_specs();

}  // namespace quodra::engine
