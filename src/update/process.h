// Other programs run by the updater, by absolute path with an argument vector and never
// through a shell: to their end under a time limit, or in the background.
#pragma once

#include <chrono>
#include <cstdint>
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

/// Runs the command with standard input on the null device and its output captured (the
/// first 8 MiB of each stream; the rest is read and dropped) and gives what it printed, as
/// UTF-8 with invalid bytes replaced. A non-zero exit gives the program's own error text,
/// trimmed, or "{run name} failed (exit code: {n})" when it wrote none; after the limit it
/// is killed: "{run name} didn't finish within {n} seconds".
std::expected<std::string, std::string> run_with_time_limit(const ProcessCommand& command, const std::string& run_name,
                                                            std::chrono::milliseconds limit);

/// The text of an exit code: decimal, or "0x" and lower-case hexadecimal when its top bit is set.
std::string exit_code_text(std::uint32_t code);

/// Starts the command with its standard streams on the null device and returns at once; a
/// detached thread reaps it. Fails with "couldn't start it ({error})".
std::expected<void, std::string> start_in_background(const ProcessCommand& command);

/// The environment of this process without the named variables.
std::vector<std::string> environment_without(const std::vector<std::string>& names);

}  // namespace quodra::update
