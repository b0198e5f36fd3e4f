// Catalog list of the basic draw commands.
#include "engine/cmd/families.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

std::vector<CommandSpec> draw_command_specs() { return {}; }

}  // namespace quodra::engine
