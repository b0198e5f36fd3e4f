// Scale values typed as a ratio ("1:50", "1/50") or as a factor ("2", "2x").
#pragma once

#include <optional>
#include <string_view>

namespace quodra::ui {

/// The factor a scale text stands for; none unless it is positive and finite.
std::optional<double> parse_scale_text(std::string_view text);

}  // namespace quodra::ui
