// The catalog list of spline editing, joined with the other families' in the catalog's
// fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

/// splinedit.
std::vector<CommandSpec> splinedit_command_specs();

}  // namespace quodra::engine
