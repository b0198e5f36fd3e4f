// One run of quodra-cli: parse, install the engine's hooks, apply the settings
// options, run one subcommand and turn the outcome into an exit status.
#pragma once

#include <string>
#include <vector>

#include "cli_args.h"
#include "output.h"

namespace quodra::cli {

/// 0 success, help or version; 1 a failed subcommand or output; 2 a refused line.
int cli_main(const std::vector<std::string>& args, Writer& out, Writer& err, const EnvReader& env);

/// Settings folder, font alternate ("Arial" when absent) and font fallback list.
void apply_cli_settings(const Settings& settings);

}  // namespace quodra::cli
