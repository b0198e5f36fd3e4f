// The catalog list of the survey family (point import, ground surface, sections,
// volumes), joined with the other families' in the catalog's fixed order
// (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> survey_command_specs();

}  // namespace quodra::engine
