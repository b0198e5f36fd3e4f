// Catalog entry of duplicate removal.
#include "engine/cmd/families.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

std::vector<CommandSpec> overkill_command_specs() { return {}; }

}  // namespace quodra::engine
