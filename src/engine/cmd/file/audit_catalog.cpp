// Catalog list of the audit and recovery commands.
#include "engine/cmd/families.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

std::vector<CommandSpec> audit_command_specs() { return {}; }

}  // namespace quodra::engine
