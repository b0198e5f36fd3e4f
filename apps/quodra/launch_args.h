// The desktop program's command line: drawings to open, the control port and the
// sample switch; help, version and the refusal of anything else (status 2).
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quodra::app {

struct LaunchArgs {
  std::vector<std::string> files;
  std::optional<std::uint16_t> control;
  bool sample = false;
};

/// What ends the program instead: the text for standard output (help, version, status
/// 0) or standard error (usage and the error, status 2).
struct LaunchExit {
  std::string text;
  int status = 0;
};

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

/// `args` excludes the program path.
std::expected<LaunchArgs, LaunchExit> parse_launch_args(const std::vector<std::string>& args, const EnvLookup& env);
std::expected<std::uint16_t, std::string> parse_port(std::string_view text);

std::string launch_usage();
std::string launch_help();
std::string program_version_text();

}  // namespace quodra::app
