// Catalog list of the grip commands.
#include "engine/cmd/families.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

std::vector<CommandSpec> grip_command_specs() { return {}; }

}  // namespace quodra::engine
