// Catalog list of the edit family: undo and redo, clipboard, selection.
#include "engine/cmd/families.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

std::vector<CommandSpec> edit_command_specs() { return {}; }

}  // namespace quodra::engine
