// The MCP line loop: lines from a file descriptor through the server, each reply written
// as one line and flushed before the next line is read.
#pragma once

#include <cstddef>
#include <cstdio>
#include <expected>
#include <string>

#include "mcp/mcp_server.h"

namespace quodra::mcp {

/// The longest input line taken; a longer one is skipped to its line feed and answered
/// with an invalid-request error.
inline constexpr std::size_t kMaxMcpLine = std::size_t(16) << 20;

/// Serves until the input ends (success) or a read, write or flush fails (its text).
/// Holds the output stream's lock for the whole loop.
std::expected<void, std::string> serve_mcp_lines(McpServer& server, int in_fd, std::FILE* out,
                                                 std::size_t max_line = kMaxMcpLine);

}  // namespace quodra::mcp
