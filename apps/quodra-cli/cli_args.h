// The command line of quodra-cli: the argument records each subcommand receives and
// the parse that builds them, with help, version and refusals as argument errors.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json_value.h"
#include "mcp_command.h"

namespace quodra::cli {

/// The settings options; each is absent when neither the option nor its variable gave it.
struct Settings {
  std::optional<std::string> config_dir;  // any value, also a blank one
  std::optional<std::string> fontalt;
  std::optional<std::string> fontfallback;
};

/// An export window x0 < x1, y0 < y1, already checked as an export window.
struct Window {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
enum class FramingView { Extents, Current };
/// At most one of the two is given.
struct FramingArgs {
  std::optional<Window> window;
  std::optional<FramingView> view;
};

struct InfoArgs {
  std::string file;
  bool compact = false;
};

struct ConvertArgs {
  std::string input;
  std::string output;
  FramingArgs framing;
  bool in_place = false;
  Settings settings;
};

struct RunOpen {
  enum class Kind { File, Sample, Metric, Imperial };
  Kind kind = Kind::File;
  std::string path;  // File only
};
struct RunStep {
  enum class Kind { Script, ScriptFile, Cmd };
  Kind kind = Kind::Script;
  std::string text;  // the script text, the script file's path, or the command id
  base::JsonValue params;  // Cmd only
};
/// The opens and steps are in command-line order.
struct RunArgs {
  std::vector<RunOpen> opens;
  std::vector<RunStep> steps;
  std::optional<std::string> save;
  std::optional<std::string> export_path;
  FramingArgs framing;
  bool in_place = false;
  Settings settings;
};

struct CommandsArgs {
  std::optional<std::string> filter;
  bool compact = false;
};

/// An entity count within 1..20000000, or a drawing to time.
struct PerfTarget {
  bool is_count = true;
  std::uint64_t count = 0;
  std::string path;
};
struct PerfArgs {
  std::optional<PerfTarget> target;
};

enum class SampleName { Bracket, Floorplan };
struct SampleArgs {
  SampleName name = SampleName::Bracket;
  std::string output;
  Settings settings;
};

struct McpCliArgs {
  McpArgs mcp;
  Settings settings;
};

struct AssistantArgs {
  std::vector<std::string> args;
};

/// The eight subcommands in help order.
using CliCommand =
    std::variant<InfoArgs, ConvertArgs, RunArgs, CommandsArgs, McpCliArgs, PerfArgs, SampleArgs, AssistantArgs>;

/// A parse that ends without a command: help or version shown (status 0), the help of
/// an empty command line, or a refusal (status 2). `text` is the whole rendered text.
struct ArgError {
  enum class Kind { Help, Version, EmptyHelp, Refusal };
  Kind kind = Kind::Refusal;
  std::string text;
};

/// Reads an environment variable; none when it is not set.
using EnvReader = std::function<std::optional<std::string>(const char* name)>;
EnvReader process_env();

/// "1.0.12 (" + the 40-digit source revision + ")".
std::string version_text();

/// Parses the arguments (without the program's own path).
std::expected<CliCommand, ArgError> parse_cli(const std::vector<std::string>& args, const EnvReader& env);

/// The reader of perf's N|FILE; never fails.
PerfTarget parse_perf_target(const std::string& text);
/// The reader of --window; the error is the reason text.
std::expected<Window, std::string> parse_window_value(const std::string& text);
/// The reader of --connect; gives the trimmed text.
std::expected<std::string, std::string> parse_connect_value(const std::string& text);
/// The reader of --cmd: the id and its JSON parameters ({} when none).
std::expected<std::pair<std::string, base::JsonValue>, std::string> parse_cmd_value(const std::string& text);

}  // namespace quodra::cli
