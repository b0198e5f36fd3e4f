// The drawing scale n of 1:n, typed ("1:500", " 500 ") or given in a structured call:
// the scale bar and the survey sections read it the same way.
#pragma once

#include <expected>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/state/command_error.h"

namespace quodra::engine {

/// The n of a typed scale: blanks, one leading "1:", blanks, then a decimal number.
std::optional<double> read_scale_text(std::string_view text);

/// The drawing scale n of 1:n from a JSON number or a text; invalid parameters of
/// `command` when missing or outside 1 to 1000000. A default, when given, stands in
/// for a missing or null value.
std::expected<double, CommandError> drawing_scale_arg(const nlohmann::json& args, std::string_view key,
                                                      std::string_view command,
                                                      std::optional<double> fallback = std::nullopt);

}  // namespace quodra::engine
