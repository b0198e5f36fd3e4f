// Reading JSON text that comes from outside: one parse with a nesting limit, so that a
// hostile text cannot exhaust the stack of the recursive reader.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quodra::doc {

inline constexpr std::size_t kJsonMaxDepth = 128;

/// The value of the whole text (white space around it allowed), or the reader's
/// message. Arrays and objects nested deeper than 128 are refused, and so is a leading
/// byte order mark.
std::expected<nlohmann::json, std::string> parse_json_text(std::string_view text);

/// What a read error says of an offending value: "null", "boolean `true`", "integer
/// `5`", "floating point `7.0`", "string \"a\"" (escaped), "sequence" or "map".
std::string json_value_found(const nlohmann::json& v);
/// The same, but null is a "unit value", as the colour readers and the entity form
/// readers name it.
std::string json_value_unit_found(const nlohmann::json& v);

}  // namespace quodra::doc
