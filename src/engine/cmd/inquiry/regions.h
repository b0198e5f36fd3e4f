// The catalog entries of the region commands: UNION, SUBTRACT, INTERSECT and MASSPROP.
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> region_command_specs();

}  // namespace quodra::engine
