// Catalog list of the hatch commands.
#include "engine/cmd/families.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

std::vector<CommandSpec> hatch_command_specs() { return {}; }

}  // namespace quodra::engine
