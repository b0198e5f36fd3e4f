/*
 * Builds JSON in which a NaN or an infinity is already null in the value itself, with
 * finite_or_null as the gate that floating-point numbers pass through.
 */
#include "ui/shell/json_values.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace quodra::ui {

nlohmann::json finite_or_null(double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); }

nlohmann::json clone_json_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::number_float:
      return finite_or_null(value.get<double>());
    // Integers built from C++ ints are stored as signed, whereas parsed ones that are not negative
    // are unsigned. Making 1 unsigned and keeping -2 signed gives the copy the types a parse
    // would.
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
    // Strings, booleans, null and unsigned numbers need no conversion.
    default:
      return value;
  }
}

nlohmann::json vec2_to_json_array(double x, double y) { return nlohmann::json::array({finite_or_null(x), finite_or_null(y)}); }

nlohmann::json rect_to_json_array(const std::array<float, 4>& r) {
  nlohmann::json out = nlohmann::json::array();
  for (float v : r) out.push_back(finite_or_null(v));
  return out;
}

}  // namespace quodra::ui
