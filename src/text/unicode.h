// Character-level helpers shared by the text layouts: UTF-8 decoding, the character
// classes the layouts test (white space, zero-width, wide, right-to-left) and trimming.
#pragma once

#include "base/utf8.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace quodra::text {

/// One code point at byte i (i < size) and its length in bytes; a malformed byte is
/// U+FFFD of length 1.
std::pair<char32_t, std::size_t> decode_utf8_at(std::string_view s, std::size_t i);
/// Decodes UTF-8; every malformed byte becomes U+FFFD, so the result is always usable.
std::u32string utf8_to_u32(std::string_view s);
/// Encodes code points as UTF-8; a surrogate or a value past U+10FFFF becomes U+FFFD.
std::string u32_to_utf8(std::u32string_view s);
using base::append_utf8;

/// The Unicode White_Space property.
bool is_white_space(char32_t c);
/// Characters that are never drawn and take no advance (joiners, marks of direction, BOM).
bool is_zero_width(char32_t c);
/// Characters drawn a full em wide (CJK, Hangul, full-width forms).
bool is_wide_char(char32_t c);
/// Bidirectional classes AL, R, RLE, RLI and RLO: text holding one needs shaping.
bool is_rtl_char(char32_t c);
/// True when any character of the UTF-8 text is right-to-left (`is_rtl_char`).
bool text_has_rtl(std::string_view text);
/// Bidirectional class NSM (non-spacing mark).
bool is_nonspacing_mark(char32_t c);

/// The text without leading and trailing Unicode white space.
std::string_view trim_unicode(std::string_view s);
/// Full Unicode lower-case mapping of a UTF-8 text.
std::string unicode_lower(std::string_view s);
/// Full Unicode upper-case mapping of a UTF-8 text.
std::string unicode_upper(std::string_view s);

}  // namespace quodra::text
