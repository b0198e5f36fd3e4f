// Text helpers of the document store: Unicode white-space trimming and cutting a
// UTF-8 text to a number of characters without splitting one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quodra::doc {

/// True for the code points of Unicode's White_Space property.
bool is_unicode_space(char32_t c);

/// The text without Unicode white space at either end. Bytes that are not valid UTF-8
/// are kept as they are (they are never white space).
std::string_view trim_unicode(std::string_view s);

/// The first n characters (Unicode scalar values) of a UTF-8 text; an invalid byte
/// counts as one character.
std::string cut_chars(std::string_view s, std::size_t n);

}  // namespace quodra::doc
