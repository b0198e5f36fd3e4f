// Character classes the text layouts test (zero-width, wide, right-to-left) and the
// Unicode case mappings; UTF-8 decoding and white space are in base/utf8.h.
#pragma once

#include <string>
#include <string_view>

namespace quodra::text {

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
/// The Unicode Uppercase property (A to Z among ASCII).
bool is_upper_case(char32_t c);

/// Full Unicode lower-case mapping of a UTF-8 text.
std::string unicode_lower(std::string_view s);
/// Full Unicode upper-case mapping of a UTF-8 text.
std::string unicode_upper(std::string_view s);
/// Appends the full lower-case mapping of one character taken alone, without the
/// context the whole-text mapping reads: a capital sigma is always "σ", never "ς".
void append_lower_char(std::string& out, char32_t c);

}  // namespace quodra::text
