// UTF-8 checks, decoding, repair, trimming and cuts: text from files, the command line
// and peers reaches the program as bytes, and every library reads it through these.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quodra::base {

/// Appends one code point as UTF-8; a surrogate or a value past U+10FFFF becomes U+FFFD,
/// so the result is always valid UTF-8.
void append_utf8(std::string& out, char32_t c);

/// True when every byte is below 0x80.
bool is_ascii(std::string_view bytes);

/// The number of bytes below 0x80 at the start of the bytes.
std::size_t ascii_prefix_length(std::string_view bytes);

/// The byte offset of the first ill-formed sequence (an overlong form, a surrogate, a
/// value past U+10FFFF, a stray or missing continuation byte); none when the bytes are
/// well-formed UTF-8.
std::optional<std::size_t> first_invalid_utf8(std::string_view bytes);

/// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

/// Reads the code point that starts at byte i (i < size) and moves i past it. An
/// ill-formed sequence reads as U+FFFD and i moves past its maximal ill-formed prefix
/// (at least one byte), the same unit that `utf8_lossy` replaces.
char32_t next_code_point(std::string_view text, std::size_t& i);

/// Decodes UTF-8 with `next_code_point`, so the result is always usable.
std::u32string utf8_to_u32(std::string_view text);

/// Encodes code points as UTF-8 with `append_utf8`.
std::string u32_to_utf8(std::u32string_view text);

/// The bytes as UTF-8 text, each maximal ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

/// True for the characters of the Unicode White_Space property.
bool is_unicode_space(char32_t c);

/// The text without leading and trailing Unicode white space; ill-formed bytes are kept
/// (they are never white space).
std::string_view trim_unicode(std::string_view text);

/// The first word of the trimmed text, up to its first Unicode white space, and the rest
/// after it, trimmed as well.
struct FirstWord {
  std::string_view word;
  std::string_view rest;
};
FirstWord split_first_word(std::string_view text);

/// The longest prefix of the text that holds at most n characters (an ill-formed
/// sequence counts as one).
std::string_view first_chars(std::string_view text, std::size_t n);

/// Every run of Unicode white space becomes one space; both ends trimmed.
std::string fold_unicode_spaces(std::string_view text);

}  // namespace quodra::base
