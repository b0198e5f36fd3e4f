// Runs a system tool (the print spooler's lpstat and lp) by absolute path with an
// argument vector, never through a shell, under a time limit, keeping a bounded part of
// what it writes.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quodra::io {

struct ToolCommand {
  std::string program;  // absolute path
  std::vector<std::string> args;
  /// Set for the child on top of this process's environment (replacing equal names).
  std::vector<std::pair<std::string, std::string>> env;
};

/// What a tool that ran to its end wrote; each stream at most kToolOutputLimit bytes.
struct ToolOutput {
  std::string out;
  std::string err;
  bool success = false;  // exit status 0
};

inline constexpr std::size_t kToolOutputLimit = 1024 * 1024;

/// Standard input is /dev/null, or a pipe that `input` is written to and then closed (a
/// tool that stops reading only ends the writing). Fails with "{name}: {error}" when the
/// tool cannot be started and with "{name} did not finish within {seconds} s" (after
/// killing it) when it runs too long; {name} is the program's file name. Output beyond
/// the limit is read and dropped, so the tool never blocks on a full pipe.
std::expected<ToolOutput, std::string> run_with_time_limit(const ToolCommand& command,
                                                          std::optional<std::string_view> input, std::uint64_t seconds);

/// One line for a failed tool's error output: lines trimmed, blank ones dropped, joined
/// with a space, control characters left out, at most 500 characters; "{name} failed"
/// when nothing is left.
std::string tool_error_text(std::string_view err, std::string_view name);

}  // namespace quodra::io
