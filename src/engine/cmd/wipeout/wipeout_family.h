// The catalog list of the wipeout family (wipeout, scalebar), joined with the other
// families' in the catalog's fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> wipeout_command_specs();

}  // namespace quodra::engine
