// Finding and replacing a search text inside one text value, exactly or ignoring case,
// optionally as a whole word. Texts are compared as stored: the formatting codes of
// multiline text are ordinary characters here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace quodra::text {

/// The whole text in its folded form: each character's full default lower-case
/// mapping (U+0130 becomes "i" and U+0307), with every final sigma written as sigma.
std::string fold_case(std::string_view s);

/// Appends the folded form of one character (one to three characters) to out.
void push_folded_chars(std::string& out, char32_t c);

/// ASCII letters and digits, and characters that are Alphabetic or numbers (Nd, Nl, No).
bool is_word_char(char32_t c);

/// The text with every accepted occurrence of `find` replaced by `replace`, and how
/// many were accepted. Occurrences never overlap; an occurrence found inside folded
/// text always covers whole characters of the source. An empty `find` matches nothing.
std::pair<std::string, std::uint64_t> find_replace_in_text(std::string_view source, std::string_view find,
                                                           std::string_view replace, bool match_case,
                                                           bool whole_word);

}  // namespace quodra::text
