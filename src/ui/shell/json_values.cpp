#include "ui/shell/json_values.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/color_names.h"
#include "doc/json_text.h"

namespace quodra::ui {

nlohmann::json finite_or_null(double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); }

nlohmann::json clone_json_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::number_float:
      return finite_or_null(value.get<double>());
    case nlohmann::json::value_t::number_integer: {
      std::int64_t i = value.get<std::int64_t>();
      return i < 0 ? nlohmann::json(i) : nlohmann::json(std::uint64_t(i));
    }
    case nlohmann::json::value_t::array: {
      nlohmann::json out = nlohmann::json::array();
      for (const nlohmann::json& e : value) out.push_back(clone_json_value(e));
      return out;
    }
    case nlohmann::json::value_t::object: {
      nlohmann::json out = nlohmann::json::object();
      for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = clone_json_value(it.value());
      return out;
    }
    default:
      return value;
  }
}

std::expected<std::uint8_t, std::string> json_value_to_u8(const nlohmann::json& v) {
  if (!v.is_number_integer())  // also true for unsigned integers; false for reals
    return std::unexpected(fmt::format("invalid type: {}, expected u8", doc::json_value_found(v)));
  const bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= 255
                                           : v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 255;
  if (!fits) return std::unexpected(fmt::format("invalid value: {}, expected u8", doc::json_value_found(v)));
  return std::uint8_t(v.get<std::int64_t>());
}

std::expected<doc::Color, std::string> read_color_json(const nlohmann::json& value) {
  return doc::color_from_value(value);
}

nlohmann::json vec2_to_json_array(double x, double y) { return nlohmann::json::array({finite_or_null(x), finite_or_null(y)}); }

nlohmann::json rect_to_json_array(const ScreenRect& r) {
  return nlohmann::json::array({finite_or_null(r.min_x), finite_or_null(r.min_y), finite_or_null(r.max_x),
                                finite_or_null(r.max_y)});
}

}  // namespace quodra::ui
