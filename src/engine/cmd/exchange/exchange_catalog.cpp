// Catalog list of the import and export commands.
#include "engine/cmd/families.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

std::vector<CommandSpec> exchange_command_specs() { return {}; }

}  // namespace quodra::engine
