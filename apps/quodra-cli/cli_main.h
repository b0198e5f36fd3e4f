// One run of quodra-cli: parse, install the engine's hooks, apply the settings
// options, run one subcommand and turn the outcome into an exit status.
#pragma once

#include <string>
#include <vector>

#include "cli_args.h"
#include "output.h"

namespace quodra::engine {
struct Session;
}

namespace quodra::cli {

/// 0 success, help or version; 1 a failed subcommand or output; 2 a refused line.
int cli_main(const std::vector<std::string>& args, Writer& out, Writer& err, const EnvReader& env);

/// Settings folder, font alternate ("Arial" when absent) and font fallback list.
void apply_cli_settings(const Settings& settings);

/// For a process that ends when cli_main returns (the program's main, not a test that
/// runs many): the drawings a subcommand opened are then left to the system at exit,
/// since freeing one of a million entities record by record takes a good part of a
/// second. Off by default.
void leave_drawings_at_exit(bool on);
/// A subcommand's last step with its session: with leave_drawings_at_exit on, keeps the
/// session's drawings alive until the process ends; otherwise does nothing.
void keep_drawings_until_exit(const engine::Session& session);

}  // namespace quodra::cli
