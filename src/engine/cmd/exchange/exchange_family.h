// The catalog list of the exchange commands, joined with the other families' in the catalog's
// fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> import_export_command_specs();  // import and export
std::vector<CommandSpec> purge_command_specs();          // purge

}  // namespace quodra::engine
