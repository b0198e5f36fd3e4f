// Reading a scale argument that may be a number, a ratio such as "1:50" or "1/50", or a
// factor such as "2x": viewport scales and plot scales accept the same forms.
#pragma once

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace quodra::engine {

/// A positive finite scale, or none for anything else (0:1, 1:0, "2 x", -1, 1e400).
std::optional<double> parse_viewport_scale(const nlohmann::json& value);

}  // namespace quodra::engine
