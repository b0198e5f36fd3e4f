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

/// "duplicate field `k`" for the first key that one object of the text gives twice, or
/// empty when none does. The tree of `parse_json_text` keeps only one value of such a
/// key, so a reader that refuses repeats asks the text itself.
std::string repeated_key_in(std::string_view text);

/// What a read error says of an offending value: "null", "boolean `true`", "integer
/// `5`", "floating point `7.0`", "string \"a\"" (escaped), "sequence" or "map".
std::string json_value_found(const nlohmann::json& v);

}  // namespace quodra::doc
