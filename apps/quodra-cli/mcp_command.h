// The `mcp` subcommand: the program as an MCP server on standard input and output.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "output.h"

namespace quodra::cli {

/// Options of `quodra-cli mcp`, already checked by the argument parser (`--lazy` and
/// `--launch` only with `--connect`).
struct McpArgs {
  std::optional<std::string> connect;  // HOST:PORT of a running program's control channel
  bool lazy = false;
  bool launch = false;
};

/// Serves MCP lines from standard input until it ends; writes replies to standard output
/// itself.
CliResult cli_mcp(const McpArgs& args);

}  // namespace quodra::cli
