// Other programs run by the updater, by absolute path with an argument vector and never
// through a shell: to their end under a time limit, or in the background.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quodra::update {

struct ProcessCommand {
  std::filesystem::path program;
  std::vector<std::string> arguments;
  /// The environment as "NAME=value"; none inherits the caller's.
  std::optional<std::vector<std::string>> environment;
};

struct ProcessResult {
  int exit_code = 0;  // 128 + signal number when a signal ended it
  std::string output;
  std::string errors;
};

/// Runs the command with standard input on the null device and its output captured (the
/// first 8 MiB of each stream; the rest is read and dropped); after
/// the limit it is killed: "{run name} didn't finish within {n} seconds".
std::expected<ProcessResult, std::string> run_with_time_limit(const ProcessCommand& command, const std::string& run_name,
                                                              std::chrono::milliseconds limit);

/// Starts the command with its standard streams on the null device and returns at once; a
/// detached thread reaps it. Fails with "couldn't start it ({error})".
std::expected<void, std::string> start_in_background(const ProcessCommand& command);

/// The environment of this process without the named variables.
std::vector<std::string> environment_without(const std::vector<std::string>& names);

}  // namespace quodra::update
