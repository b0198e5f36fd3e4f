// The standard messages of the JSON readers ("invalid type: string \"2\", expected
// f64", "missing field `kind`" …) and the description of an offending value.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quodra::engine::forms {

/// "unit value", "boolean `true`", "integer `5`", "floating point `1.5`",
/// "string \"a\"", "sequence" or "map".
std::string describe_json(const nlohmann::json& v);

std::string invalid_type(const nlohmann::json& v, std::string_view expected);
std::string invalid_value(const nlohmann::json& v, std::string_view expected);
std::string invalid_length(std::size_t n, std::string_view expected);
std::string unknown_variant(std::string_view name, std::initializer_list<std::string_view> accepted);
std::string missing_field(std::string_view name);
std::string duplicate_field(std::string_view name);

}  // namespace quodra::engine::forms
