// A sheet's page setup as structured calls show it, and the reading of the setting
// arguments that change one, with the plot device and its papers. Shared by the page
// setup, named page setup and layout calls so that one setting reads one way everywhere.
#pragma once

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/layout.h"
#include "doc/plotter_config.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

/// The nineteen-key JSON object of a page setup, lengths in millimetres; a number that
/// is not finite is written as null.
nlohmann::json serialize_plot_settings(const doc::PlotSettings& settings);

/// Changes the settings from the call's arguments, key by key in a fixed order; on an
/// error the keys before the failing one are already applied, so callers work on a copy.
/// `model` is set for the Model tab and model space page setups.
std::expected<void, CommandError> plot_settings_from_args(std::string_view command, const nlohmann::json& args,
                                                          bool model, doc::PlotSettings& settings);

/// Exactly two finite numbers, each within ±100000.
std::optional<std::array<double, 2>> json_offset_pair(const nlohmann::json& value);

/// All nineteen fields equal, numbers as IEEE reals (NaN equals nothing, 0 equals -0).
bool plot_settings_eq(const doc::PlotSettings& a, const doc::PlotSettings& b);

/// The plot devices in list order, built-in devices by their shown names.
std::vector<std::string> plot_device_names();
/// The device's paper of that name or paper alias ("A3"), else the refusal naming its
/// first 50 papers.
std::expected<const doc::DevicePaper*, CommandError> device_paper_arg(std::string_view command,
                                                                       const doc::PlotterConfig& device,
                                                                       std::string_view paper);

/// Reads `device` (and the device's `paper`) onto the settings; true when the paper was
/// settled by the device.
std::expected<bool, CommandError> plotter_from_args(std::string_view command, const nlohmann::json& args,
                                                    doc::PlotSettings& settings);

}  // namespace quodra::engine
