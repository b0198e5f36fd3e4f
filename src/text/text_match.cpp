// Text search and replace with case folding and the whole-word rule.
#include "text/text_match.h"

#include <algorithm>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "base/utf8.h"

namespace quodra::text {

namespace {

// Finds one text inside another and rebuilds the source with each accepted hit replaced. When case
// is ignored, both texts are folded and searched as folded bytes, and a byte map leads each hit
// back to the source, so everything outside the hits is copied unfolded. The whole-word rule looks
// at the characters on either side of a hit in the searched text.
constexpr char32_t kFinalSigma = 0x03C2;
constexpr char32_t kSigma = 0x03C3;

void push_folded(std::string& out, char32_t c) { base::append_utf8(out, c == kFinalSigma ? kSigma : c); }

// The code point that ends at byte `end` (end > 0), stepping back over at most three
// continuation bytes; a stray byte reads as itself.
char32_t code_point_before(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  for (int k = 0; k < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80; ++k) --start;
  std::size_t i = start;
  const char32_t c = base::next_code_point(text, i);
  // A decode that does not stop exactly at `end` did not read the character that ends there;
  // U+FFFD stands in for it and is no word character.
  return i == end ? c : 0xFFFD;
}

char32_t code_point_at(std::string_view text, std::size_t at) { return base::next_code_point(text, at); }

}  // namespace

bool is_word_char(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
  // The first letter or number beyond ASCII is U+00AA, so the property lookup can be skipped below
  // it.
  if (c < 0xAA) return false;
  const auto u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
  const int8_t type = u_charType(u);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

void push_folded_chars(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(c >= U'A' && c <= U'Z' ? static_cast<char>(c + 32) : static_cast<char>(c));
    return;
  }
  // No character from U+0080 to U+00BF has a different lower-case form.
  if (c < 0xC0) {
    base::append_utf8(out, c);
    return;
  }
  // One character alone, with no language: the full, context-free mapping.
  UChar in[2];
  int32_t in_len = 0;
  UBool bad = false;
  U16_APPEND(in, in_len, 2, static_cast<UChar32>(c), bad);
  UChar lower[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = bad ? 0 : u_strToLower(lower, 8, in, in_len, "", &status);
  // A value that cannot be written as UTF-16 or mapped keeps its own form, so no character
  // vanishes from the folded text.
  if (bad || U_FAILURE(status) || n <= 0) {
    push_folded(out, c);
    return;
  }
  for (int32_t k = 0; k < n;) {
    UChar32 lc = 0;
    U16_NEXT(lower, k, n, lc);
    push_folded(out, static_cast<char32_t>(lc));
  }
}

std::string fold_case(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) push_folded_chars(out, base::next_code_point(s, i));
  return out;
}

std::pair<std::string, std::uint64_t> find_replace_in_text(std::string_view source, std::string_view find,
                                                           std::string_view replace, bool match_case,
                                                           bool whole_word) {
  if (find.empty()) return {std::string(source), 0};

  // Folded mode compares folded texts; `from` maps each byte of the folded text back to
  // the start of the source character it came from.
  std::string folded;
  std::string folded_find;
  std::vector<std::size_t> from;
  if (!match_case) {
    folded.reserve(source.size());
    from.reserve(source.size());
    for (std::size_t i = 0; i < source.size();) {
      const std::size_t at = i;
      const char32_t c = base::next_code_point(source, i);
      push_folded_chars(folded, c);
      // Fills the entries for the bytes just added. U+0130 followed by x folds to i, U+0307 and x,
      // four bytes with the map 0, 0, 0, 2.
      from.resize(folded.size(), at);
    }
    folded_find = fold_case(find);
  }
  const std::string_view hay = match_case ? source : std::string_view(folded);
  const std::string_view needle = match_case ? find : std::string_view(folded_find);
  if (needle.empty()) return {std::string(source), 0};

  const auto source_char_end = [&](std::size_t at) {
    if (at >= source.size()) return source.size();
    std::size_t i = at;
    base::next_code_point(source, i);
    return i;
  };

  std::string out;
  std::uint64_t count = 0;
  std::size_t pos = 0;
  std::size_t last = 0;
  while (pos < hay.size()) {
    const std::size_t s = hay.find(needle, pos);
    if (s == std::string_view::npos) break;
    const std::size_t e = s + needle.size();
    // The position moves on before the word test, so a rejected hit cannot be found again and the
    // loop ends.
    pos = std::max(s + 1, e);
    if (whole_word) {
      const bool after = e == hay.size() || !is_word_char(code_point_at(hay, e));
      const bool before = s == 0 || !is_word_char(code_point_before(hay, s));
      if (!after || !before) continue;
    }
    std::size_t a = s;
    std::size_t b = e;
    if (!match_case) {
      // Widens the hit to whole source characters. Finding i in U+0130 matches only the first
      // folded byte, but a = 0 and b = 2 cover both source bytes.
      a = s < from.size() ? from[s] : source.size();
      const std::size_t l = e - 1 < from.size() ? from[e - 1] : a;
      b = std::max(a, source_char_end(l));
    }
    // A hit that begins in a source character already replaced is dropped; otherwise a - last
    // would wrap around and the rest of the source would be copied.
    if (a < last) continue;
    out.append(source.substr(last, a - last));
    out.append(replace);
    ++count;
    last = b;
  }
  // Copies what follows the last accepted hit, or the whole source when there was none.
  out.append(source.substr(last));
  return {std::move(out), count};
}

}  // namespace quodra::text
