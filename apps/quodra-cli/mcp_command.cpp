// The `mcp` subcommand: chooses the target (a headless session, or a bridge to a running
// desktop program) and serves MCP on standard input and output until input ends.
#include "mcp_command.h"

#include <cstdio>

#include <fmt/format.h>
#include <unistd.h>

#include "mcp/control_bridge.h"
#include "mcp/headless_session.h"
#include "mcp/mcp_stdio.h"

namespace quodra::cli {

CliResult cli_mcp(const McpArgs& args) {
  mcp::McpServer server;
  if (!args.connect) {
    server.target = mcp::headless_control_session();
  } else if (args.lazy || args.launch) {
    server.target = mcp::new_lazy_bridge(*args.connect, args.launch);
  } else {
    auto bridge = mcp::connect_bridge_now(*args.connect);
    if (!bridge) return std::unexpected(CliError::connect(*args.connect, bridge.error()));
    server.target = std::move(*bridge);
  }
  auto served = mcp::serve_mcp_lines(server, STDIN_FILENO, stdout);
  if (!served) return std::unexpected(CliError::message(served.error()));
  return {};
}

}  // namespace quodra::cli
