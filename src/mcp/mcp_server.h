// The MCP server: JSON-RPC 2.0 lines in, reply lines out, with the tools of the tool
// catalog and the two drawing resources, all acting on one ToolTarget.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/tool_target.h"

namespace quodra::mcp {

inline constexpr std::array<std::string_view, 3> SUPPORTED_PROTOCOL_VERSIONS = {"2025-06-18", "2025-03-26",
                                                                                "2024-11-05"};

/// One server run: the target, owned for the whole run. Nothing else is kept between
/// messages: every message is answered on its own.
struct McpServer {
  std::unique_ptr<ToolTarget> target;
};

/// One input line (already valid UTF-8) to at most one reply line (compact JSON, no line
/// break). Blank lines and lines of notifications only give no reply.
std::optional<std::string> handle_mcp_line(McpServer& server, std::string_view line);

/// One message to its response; none for notifications and the client's replies.
std::optional<Json> handle_mcp_message(McpServer& server, const Json& message);

Json mcp_error_response(const Json& id, int code, std::string message);
Json mcp_result_response(const Json& id, Json result);

}  // namespace quodra::mcp
