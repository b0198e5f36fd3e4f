// The subcommand handlers of quodra-cli.
#pragma once

#include <optional>

#include "cli_args.h"
#include "output.h"

namespace quodra::cli {

CliResult cli_info(const InfoArgs& args, OutputContext& ctx);
CliResult cli_convert(const ConvertArgs& args, OutputContext& ctx);
CliResult cli_run(const RunArgs& args, OutputContext& ctx);
CliResult cli_commands(const CommandsArgs& args, OutputContext& ctx);
CliResult cli_perf(const std::optional<PerfTarget>& target, OutputContext& ctx);
CliResult cli_sample(const SampleArgs& args, OutputContext& ctx);

}  // namespace quodra::cli

namespace quodra::engine {
struct ExportRect;
}
namespace quodra::cli {
using engine::ExportRect;
enum class FramingMode;
/// The framing mode of --window / --view, filling the window of the Window mode.
FramingMode framing_mode(const FramingArgs& framing, std::optional<ExportRect>& window);
}  // namespace quodra::cli
