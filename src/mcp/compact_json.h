// The one-line JSON text that the MCP server and the control bridge send.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace quodra::mcp {

/// v on one line; a string that is not valid UTF-8 is written with replacement
/// characters instead of failing.
std::string compact_json(const nlohmann::json& v);

}  // namespace quodra::mcp
