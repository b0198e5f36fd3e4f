// Catalog list of the drawing comparison commands.
#include "engine/cmd/families.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

std::vector<CommandSpec> compare_command_specs() { return {}; }

}  // namespace quodra::engine
