// The small readers of the plot style and plotter manager calls, and the fresh
// colour-dependent table their "new" action makes.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "doc/plot_style_table.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

/// `name`, else `table`: trimmed, at most 255 characters, not blank.
std::expected<std::string, CommandError> plot_style_table_name_arg(const nlohmann::json& args);
/// `name` only: trimmed, at most 100 characters, not blank.
std::expected<std::string, CommandError> plotter_name_arg(const nlohmann::json& args);
/// A style's `end` key: none without the key (or when the arguments are not an object);
/// "object", "butt", "square", "round" or "diamond" exactly, or an object whose only key
/// is one of them with a null value; anything else is refused.
std::expected<std::optional<doc::EndStyle>, CommandError> read_plot_style_end(const nlohmann::json& args);
/// 255 styles "Color_1" ... "Color_255" that change nothing about how objects print.
doc::PlotStyleTable new_color_dependent_table(std::string name, std::string description);
/// The styles of a new colour-dependent table for colours first..last: "Color_n", each
/// plotting the object as it is.
std::vector<doc::PlotStyle> default_color_styles(int first, int last);
/// The style without its name and description: what two styles must share to plot alike.
doc::PlotStyle style_settings_only(const doc::PlotStyle& style);
bool plot_style_settings_equal(const doc::PlotStyle& a, const doc::PlotStyle& b);

}  // namespace quodra::engine
