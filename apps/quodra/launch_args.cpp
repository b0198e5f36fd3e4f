/*
 * Parses the command line in one pass, left to right, and looks at the environment only
 * afterwards, for a port the arguments did not give. Both sources go through parse_port(), so they
 * accept the same text and fail with the same refusal. Help, version and errors all come back as a
 * LaunchExit that ends the pass at once, and its status tells the caller which stream to print to.
 */
#include "launch_args.h"

#include <fmt/format.h>

#include "base/utf8.h"
#include "ui/settings/env_settings.h"

#ifndef QUODRA_SOURCE_REVISION
#define QUODRA_SOURCE_REVISION "0000000000000000000000000000000000000000"
#endif

namespace quodra::app {

namespace {

constexpr std::string_view kPortError = "expected a port, 0-65535";


LaunchExit refusal(std::string message) {
  return {fmt::format("error: {}\n\n{}\nFor more information, try '--help'.\n", message, launch_usage()), 2};
}

}  // namespace

std::string program_version_text() { return fmt::format("1.0.12 ({})", QUODRA_SOURCE_REVISION); }

std::string launch_usage() { return "Usage: quodra [OPTIONS] [FILES]...\n"; }

std::string launch_help() {
  std::string out = "Opens Quodra with the given files\n\n" + launch_usage();
  out +=
      "\nArguments:\n"
      "  [FILES]...  Files to open. Put `--` before a name that starts with `-`\n"
      "\nOptions:\n"
      "      --control <PORT>  Start the localhost JSON-lines control server on this port [env: VANTEL_CONTROL_PORT=]\n"
      "      --sample          Open with the sample drawing\n"
      "  -h, --help            Print help\n"
      "  -V, --version         Print version\n"
      "\n";
  return out + ui::env_var_help() + "\n";
}

std::expected<std::uint16_t, std::string> parse_port(std::string_view text) {
  // Checked before trimming, and reported with a message of its own instead of kPortError.
  if (!base::is_valid_utf8(text)) return std::unexpected(std::string("invalid UTF-8 was detected"));
  std::string_view t = base::trim_unicode(text);
  // One plus sign is dropped: "+443" gives 443, "+" becomes empty and "++1" fails at the digit
  // test.
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty()) return std::unexpected(std::string(kPortError));
  std::uint32_t value = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::unexpected(std::string(kPortError));
    value = value * 10 + std::uint32_t(c - '0');
    // Tested after each digit, so value never exceeds 655359 and cannot wrap, however long the
    // text is.
    if (value > 65535) return std::unexpected(std::string(kPortError));
  }
  return std::uint16_t(value);
}

std::expected<LaunchArgs, LaunchExit> parse_launch_args(const std::vector<std::string>& args, const EnvLookup& env) {
  LaunchArgs out;
  bool control_given = false;
  auto take_port = [&](std::string_view value) -> std::optional<LaunchExit> {
    auto port = parse_port(value);
    if (!port) return refusal(fmt::format("invalid value '{}' for '--control <PORT>': {}", value, port.error()));
    out.control = *port;
    control_given = true;
    return std::nullopt;
  };
  bool positional_only = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // After "--" even "--help" is a file name. A lone "-" and an empty argument are files too.
    if (positional_only || a == "-" || !a.starts_with('-')) {
      out.files.push_back(a);
    } else if (a == "--") {
      positional_only = true;
    } else if (a == "-h" || a == "--help") {
      // Returns before later arguments are checked: "--help --bogus" prints the help, while
      // "--bogus --help" is refused.
      return std::unexpected(LaunchExit{launch_help(), 0});
    } else if (a == "-V" || a == "--version") {
      return std::unexpected(LaunchExit{fmt::format("quodra {}\n", program_version_text()), 0});
    } else if (a == "--sample") {
      out.sample = true;
    } else if (a == "--control" || a.starts_with("--control=")) {
      if (control_given) return std::unexpected(refusal("the argument '--control <PORT>' cannot be used multiple times"));
      std::string value;
      if (a == "--control") {
        if (i + 1 >= args.size())
          return std::unexpected(refusal("a value is required for '--control <PORT>' but none was supplied"));
        // The next argument is taken whatever it looks like, so "--control --sample" is refused
        // for the invalid port '--sample'.
        value = args[++i];
      } else {
        value = a.substr(std::string_view("--control=").size());
      }
      if (auto refused = take_port(value)) return std::unexpected(*refused);
    } else {
      return std::unexpected(refusal(fmt::format("unexpected argument '{}' found", a)));
    }
  }
  // A port on the command line wins, and the variable is then not even validated. Testing env
  // first matters because calling an empty std::function throws.
  if (!control_given && env) {
    // A blank variable counts as unset.
    if (std::optional<std::string> v = env("VANTEL_CONTROL_PORT");
        v && !(base::is_valid_utf8(*v) && base::trim_unicode(*v).empty()))
      if (auto refused = take_port(*v)) return std::unexpected(*refused);
  }
  return out;
}

}  // namespace quodra::app
