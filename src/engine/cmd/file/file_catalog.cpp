// Catalog list of the file commands.
#include "engine/cmd/families.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

std::vector<CommandSpec> file_command_specs() { return {}; }

}  // namespace quodra::engine
