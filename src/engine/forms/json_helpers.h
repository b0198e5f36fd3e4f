// Small builders of JSON values shared by the forms and the structured results: numbers
// that may not be finite, string-keyed maps as objects, optional texts and header values.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"
#include "doc/header_value.h"
#include "geom/types.h"

namespace quodra::engine {

/// v as a JSON number, or null when it is not finite.
nlohmann::json json_number_or_null(double v);

/// An object with the same keys; non-finite reals become null.
base::JsonValue string_map_to_json_object(const std::map<std::string, base::JsonValue>& map);

/// Null for none, else the string.
base::JsonValue json_from_opt_string(const std::optional<std::string>& text);
base::JsonValue json_from_opt_string_ref(const std::optional<std::string_view>& text);

/// Int as an integer, Real as a number (null when not finite), Text as a string,
/// Point as {"x","y","z"}.
base::JsonValue header_value_to_json(const doc::HeaderValue& value);

}  // namespace quodra::engine
