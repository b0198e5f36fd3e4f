// Small text helpers of the MCP server and the token reader: Unicode white-space trim,
// the UTF-8 check and lossy conversion.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quodra::mcp {

/// Removes Unicode white space (White_Space=yes) at both ends of valid UTF-8 text.
std::string_view trim_unicode_space(std::string_view s);

/// The byte offset of the first invalid UTF-8 sequence; none when the text is valid.
std::optional<std::size_t> first_invalid_utf8(std::string_view s);

/// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view s);

}  // namespace quodra::mcp
