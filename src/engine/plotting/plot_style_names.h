// The plot style names a layer or an object of a drawing can take: those of the named
// plot style tables its layouts print with.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.h"

namespace quodra::engine {

/// Copies of the named plot style tables of the layouts' page setups, one per layout in
/// layout order (a table two layouts share comes twice).
std::vector<doc::PlotStyleTable> named_plot_style_tables(const doc::Drawing& drawing);

/// None unless the drawing prints through named plot styles. The styles of the named
/// tables of the paper layouts' page setups (only the named layout's table when it has one),
/// each name once (ASCII case ignored), never ByLayer, ByBlock, ByColor or empty; with no
/// such table, "Normal" and the drawing's own plot style names.
std::optional<std::vector<std::string>> available_plot_style_names(const doc::Drawing& drawing,
                                                                   std::optional<std::string_view> layout = std::nullopt);

}  // namespace quodra::engine
