// Base64 text: written in the standard alphabet with padding; read either strictly (the
// standard alphabet, "=" only as the closing padding) or leniently (the standard and
// URL-safe alphabets, with "=", blanks and line breaks skipped wherever they stand).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quodra::engine {

/// Standard alphabet, padded with "=".
std::string encode_base64(std::string_view bytes);

/// None for any character outside the standard alphabet, padding that is not at the end
/// or that leaves the text's length off a multiple of four, or a dangling sixth of a byte.
std::optional<std::string> decode_base64(std::string_view text);

/// None when a character outside both alphabets appears.
std::optional<std::string> decode_base64_lenient(std::string_view text);

}  // namespace quodra::engine
