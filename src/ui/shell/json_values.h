// Small conversions between interface values and JSON values: numbers and deep copies
// that write non-finite numbers as null, the 8-bit reader of colour indexes, the colour reader, and
// points and rectangles as arrays.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "doc/properties.h"

namespace quodra::ui {

struct ScreenRect {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

/// A number, or null when it is not finite.
nlohmann::json finite_or_null(double v);
nlohmann::json clone_json_value(const nlohmann::json& value);
std::expected<std::uint8_t, std::string> json_value_to_u8(const nlohmann::json& value);
/// [kind, value] or {"kind": …, "value": …}.
std::expected<doc::Color, std::string> read_color_json(const nlohmann::json& value);
nlohmann::json vec2_to_json_array(double x, double y);
nlohmann::json rect_to_json_array(const ScreenRect& rect);

}  // namespace quodra::ui
