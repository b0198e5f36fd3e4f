// Numbers, maps, optional texts and header values as JSON values.
#include "engine/forms/json_helpers.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "engine/forms/color_json.h"

namespace quodra::engine {

using nlohmann::json;

// JSON has no notation for NaN or infinity. Both arms are spelled as json because double and
// nullptr have no common type for the conditional.
json json_number_or_null(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

base::JsonValue string_map_to_json_object(const std::map<std::string, base::JsonValue>& map) {
  // Starting from an object makes an empty map give {} instead of null.
  json o = json::object();
  for (const auto& [k, v] : map) o[k] = base::json_finite_copy(v.get());
  return base::JsonValue(std::move(o));
}

// Only a missing text gives null; an empty string stays a string.
base::JsonValue json_from_opt_string(const std::optional<std::string>& text) {
  return text ? base::JsonValue(json(*text)) : base::JsonValue();
}
base::JsonValue json_from_opt_string_ref(const std::optional<std::string_view>& text) {
  return text ? base::JsonValue(json(std::string(*text))) : base::JsonValue();
}

base::JsonValue header_value_to_json(const doc::HeaderValue& value) {
  // The lambda names its return type since std::visit needs one type for all alternatives. Each
  // alternative needs its own branch, so extend the list when HeaderValue gains a type.
  return std::visit(
      [](const auto& v) -> base::JsonValue {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::int64_t>) return base::JsonValue(json(v));
        if constexpr (std::is_same_v<T, double>) return base::JsonValue(std::isfinite(v) ? json(v) : json(nullptr));
        if constexpr (std::is_same_v<T, std::string>) return base::JsonValue(json(v));
        if constexpr (std::is_same_v<T, geom::Vec3>) return point3_to_json(v);
      },
      value);
}

}  // namespace quodra::engine
