// `quodra-cli assistant`: instructions from a script run through the assistant on a
// headless drawing, one turn each, with each turn's steps, tokens, cost, credits and
// changes measured on standard output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli_args.h"
#include "output.h"

namespace quodra::cli {

struct TurnStats {
  std::optional<std::uint64_t> credits;  // thousandths of a credit
  std::uint64_t steps = 0, input = 0, output = 0, cache_read = 0, cache_write = 0, cost = 0;
  std::uint64_t added = 0, modified = 0, erased = 0;
};
std::string format_turn_stats(const TurnStats& stats);
/// The runner's own usage text, its options one per line.
std::string_view runner_usage();

/// The exit status: 0 after a run, 1 after a failure message, 2 when no model can be reached.
int cli_assistant(const std::vector<std::string>& args, OutputContext& ctx, const EnvReader& env);

}  // namespace quodra::cli
