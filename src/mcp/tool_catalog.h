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

/// A tool result of one text item: the value as indented JSON (a bare text keeps its quotes).
Json tool_text_result(const Json& value);
/// A failed call's result: the message as the one text item, and "isError": true.
Json tool_error_result(std::string message);
/// One image item holding the PNG's Base64 text exactly as the method gave it.
Json tool_image_result(const Json& png_base64);

/// The whole `tools/call` result, a failing tool included ("isError": true); an error
/// text only when the call is refused before the target is asked (unknown tool,
/// arguments that fail check_tool_arguments against the tool's schema).
std::expected<Json, std::string> call_tool(ToolTarget& target, std::string_view name, const Json& arguments);

}  // namespace quodra::mcp
