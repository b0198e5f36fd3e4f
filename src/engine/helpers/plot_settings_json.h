// The written JSON form of a sheet's page setup, as every result that shows one uses it.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "doc/layout.h"

namespace quodra::engine {

/// The nineteen keys, lengths in millimetres; a number that is not finite is null.
nlohmann::json serialize_plot_settings(const doc::PlotSettings& settings);

}  // namespace quodra::engine
