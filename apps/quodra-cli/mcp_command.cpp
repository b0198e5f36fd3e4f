// The `mcp` subcommand (the server itself lives in src/mcp).
#include "mcp_command.h"

namespace quodra::cli {

std::expected<void, std::string> cli_mcp(const McpArgs&) {
  return std::unexpected(std::string("mcp: the MCP server is not available in this build"));
}

}  // namespace quodra::cli
