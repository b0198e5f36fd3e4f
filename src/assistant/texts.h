// Small text rules the assistant applies to everything it sends or shows: blank tests,
// cuts that never split a character, and the compact JSON form the service receives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quodra::assistant {

using Json = nlohmann::json;

/// Empty after removing leading and trailing Unicode white space.
bool is_blank(std::string_view text);
/// The longest prefix of at most `max_bytes` bytes that ends on a character boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);
/// The first `n` characters.
std::string first_chars(std::string_view text, std::size_t n);
/// Compact JSON (no white space); invalid UTF-8 inside strings is replaced, never thrown.
std::string compact(const Json& value);

}  // namespace quodra::assistant
