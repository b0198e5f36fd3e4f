// The handlers that change the list of open documents without writing files (new,
// close, close all, switch) and the script runner's handler and command.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult new_api(Session& session, const Json& args);
HandlerResult close_api(Session& session, const Json& args);
HandlerResult closeall_api(Session& session, const Json& args);
HandlerResult switch_api(Session& session, const Json& args);
HandlerResult script_api(Session& session, const Json& args);

/// The number of lines of a script text: a last line without a line feed counts.
std::size_t script_line_count(std::string_view text);
/// The interactive SCRIPT command: asks for a file and runs it.
std::expected<CommandPtr, CommandError> new_script_command(Session& session);

}  // namespace quodra::engine
