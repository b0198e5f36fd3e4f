// UTF-8 checks, code-point walking and white-space trimming used by the DXF codec.
// DXF text reaches us as bytes; these helpers let the reader work on them in place.
#pragma once

#include "base/utf8.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quodra::dxf {

/// True when every byte is below 0x80.
bool is_ascii(std::string_view bytes);

/// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values
/// above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

using base::append_utf8;

/// Reads the code point that starts at byte i of valid UTF-8 text and moves i past it.
char32_t next_code_point(std::string_view text, std::size_t& i);

/// The bytes as UTF-8 text, each maximal ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

/// True for the characters of the Unicode White_Space property.
bool is_unicode_space(char32_t c);

/// UTF-8 text without leading and trailing Unicode white space.
std::string_view trim_unicode_space(std::string_view text);

/// Bytes without leading and trailing blank, tab, CR, LF and form feed (not VT).
std::string_view trim_dxf_ascii_space(std::string_view bytes);

/// The longest prefix of UTF-8 text that holds at most n characters.
std::string_view first_chars(std::string_view text, std::size_t n);

}  // namespace quodra::dxf
