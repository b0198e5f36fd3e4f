// TABLE typed at the command line: column and data-row counts, then the insertion
// point, with the table previewed at the cursor.
#pragma once

#include <expected>

#include "engine/session/command.h"

namespace quodra::engine {

std::expected<CommandPtr, CommandError> table_command_factory(Session& session);

}  // namespace quodra::engine
