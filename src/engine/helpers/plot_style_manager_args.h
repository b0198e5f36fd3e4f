// The small readers of the plot style and plotter manager calls, and the fresh
// colour-dependent table their "new" action makes.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "doc/plot_style_table.h"
#include "engine/session/command_error.h"

namespace quodra::engine {

/// `name`, else `table`: trimmed, at most 255 characters, not blank.
std::expected<std::string, CommandError> plot_style_table_name_arg(const nlohmann::json& args);
/// `name` only: trimmed, at most 100 characters, not blank.
std::expected<std::string, CommandError> plotter_name_arg(const nlohmann::json& args);
/// 255 styles "Color_1" ... "Color_255" that change nothing about how objects print.
doc::PlotStyleTable new_color_dependent_table(std::string name, std::string description);

}  // namespace quodra::engine
