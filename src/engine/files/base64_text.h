// Base64 text: written in the standard alphabet with padding, read leniently (the
// standard and URL-safe alphabets, with "=", blanks and line breaks skipped wherever
// they stand).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quodra::engine {

/// Standard alphabet, padded with "=".
std::string encode_base64(std::string_view bytes);

/// None when a character outside both alphabets appears.
std::optional<std::string> decode_base64_lenient(std::string_view text);

}  // namespace quodra::engine
