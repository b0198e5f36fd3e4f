// The catalog list of TRIM and EXTEND, joined with the other families' in the
// catalog's fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

/// trim, extend.
std::vector<CommandSpec> trim_command_specs();

}  // namespace quodra::engine
