// The catalog list of the style family (linetypes, units, text, table and multileader styles, quick select), joined with the other families'
// in the catalog's fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> styles_command_specs();

}  // namespace quodra::engine
