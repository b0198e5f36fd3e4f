// Catalog list of the view commands.
#include "engine/cmd/families.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

std::vector<CommandSpec> view_command_specs() { return {}; }

}  // namespace quodra::engine
