// The catalog list of the property family: what the selected objects are and what the
// properties palette shows for them, property changes (the structured call, CHPROP and
// CHANGE), the current-property commands and per-dimension overrides; joined with the
// other families' lists in the catalog's fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> property_command_specs();

}  // namespace quodra::engine
