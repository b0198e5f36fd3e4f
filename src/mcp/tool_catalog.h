// The tool catalog: the tools offered to an MCP client, and how each tool call becomes
// control methods on a ToolTarget.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "mcp/tool_target.h"

namespace quodra::mcp {

/// The catalogue document {"tools": [...]}, which is also the `tools/list` result: twelve
/// tools, and the three window tools after them when `window_tools`.
Json tool_catalog(bool window_tools);

/// The whole `tools/call` result, a failing tool included ("isError": true); an error
/// text only when the call is refused before the target is asked (unknown tool,
/// arguments that fail check_tool_arguments against the tool's schema).
std::expected<Json, std::string> call_tool_on_target(ToolTarget& target, std::string_view name, const Json& arguments);

}  // namespace quodra::mcp
