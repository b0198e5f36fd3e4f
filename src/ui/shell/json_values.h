// Small conversions between interface values and JSON values: numbers and deep copies
// that write non-finite numbers as null, and points and rectangles as arrays.
#pragma once

#include <array>
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

namespace quodra::ui {

/// A number, or null when it is not finite.
nlohmann::json finite_or_null(double v);
nlohmann::json clone_json_value(const nlohmann::json& value);
nlohmann::json vec2_to_json_array(double x, double y);
/// Four numbers in the order given (left, top and then either right and bottom or width
/// and height, as the caller's rectangle has them).
nlohmann::json rect_to_json_array(const std::array<float, 4>& rect);

}  // namespace quodra::ui
