// The catalog list of the exchange commands, joined with the other families' in the catalog's
// fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> exchange_command_specs();  // import and export

}  // namespace quodra::engine
