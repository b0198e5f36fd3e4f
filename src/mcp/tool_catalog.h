// The tool catalog: the tools offered to an MCP client, and how each tool call becomes
// control methods on a ToolTarget.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "mcp/tool_target.h"

namespace quodra::mcp {

/// The whole `tools/list` result {"tools": [...]}; the window tools only with_interface.
Json list_tools_for_target(bool with_interface);

/// The whole `tools/call` result, a failing tool included ("isError": true); an error
/// text only when the call is refused before the target is asked (unknown tool,
/// arguments that do not fit the tool's schema). Null arguments count as {}.
std::expected<Json, std::string> call_tool_on_target(ToolTarget& target, std::string_view name, const Json& arguments);

}  // namespace quodra::mcp
