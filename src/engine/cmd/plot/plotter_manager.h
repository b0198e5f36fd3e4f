// The plotter manager by structured call: the plot devices listed, read, copied into
// new configurations, changed, deleted, loaded from and saved to configuration text.
// Built-in devices and system printers can be read and copied, never changed.
#pragma once

#include <span>

#include "doc/plotter_config.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// {action?: list|get|new|set|delete|load|save, ...}; every refusal is invalid
/// parameters of "plottermanager".
HandlerResult plottermanager_handler(Session& session, const Json& args);

/// The changes a new or set call asks for, in a fixed order; the first error stops.
std::expected<void, CommandError> apply_plotter_fields(doc::PlotterConfig& config, const Json& args);

/// {name, description, output, builtin, system, papers, defaultPaper} and, for a listed
/// system printer, {default, toFile}.
Json plotter_summary_json(const doc::PlotterConfig& config, std::span<const doc::PrinterInfo> printers);
/// The whole configuration.
Json plotter_config_json(const doc::PlotterConfig& config);

/// An invalid-parameters error as its message alone, for the command line.
CommandError invalid_params_to_message(const CommandError& error);

}  // namespace quodra::engine
