// The JSON forms of plot style tables and their styles as the plot style calls return
// them: keys left out where they hold their default.
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "doc/plot_style_table.h"

namespace quodra::engine {

std::string_view end_style_json(doc::EndStyle v);
std::string_view join_style_json(doc::JoinStyle v);
std::string_view fill_style_json(doc::FillStyle v);

nlohmann::json plot_style_json(const doc::PlotStyle& style);
nlohmann::json plot_style_table_json(const doc::PlotStyleTable& table);

}  // namespace quodra::engine
