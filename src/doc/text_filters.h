// Small filters that clean or compare user-visible names and descriptions: control
// characters left out, white space and separators dropped, comparison keys.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quodra::doc {

/// True for U+0000 to U+001F and U+007F to U+009F.
constexpr bool is_control_char(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

/// The first n characters of the text that are not control characters (only the
/// characters taken count towards n).
std::string printable_prefix(std::string_view text, std::size_t n);

/// As printable_prefix, but line feeds are kept (and counted) like ordinary characters.
std::string printable_text_with_newlines(std::string_view text, std::size_t n);

/// The text with each control character replaced by a space (invalid UTF-8 read as
/// U+FFFD), so that a value written on one line of a file never breaks it.
std::string control_chars_to_spaces(std::string_view text);

/// The text without any Unicode white space, '-' or '_'; letter case unchanged.
std::string compact_text(std::string_view text);

/// The text without spaces (U+0020), '-' or '_', in full Unicode lower case: the form
/// in which names such as "Total Runout" and "total_runout" meet.
std::string name_match_key(std::string_view text);

/// The characters before the first '|', or the whole text when it holds none.
std::string text_before_bar(std::string_view text);

}  // namespace quodra::doc
