// The echo of a structured result on the command line, for the classic commands that
// front a structured call.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace quodra::engine {

struct Session;

/// Each line of the result's `message` text as its own command-line line (a carriage
/// return before a line feed dropped); a result without one prints nothing.
void echo_result_message(Session& session, const nlohmann::json& result);

}  // namespace quodra::engine
