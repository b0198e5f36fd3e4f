/*
 * Checks and normalises typed text, returning the cleaned value or nothing, so a caller never gets
 * a partly accepted input. The code and name parsers walk the UTF-8 text one code point at a time
 * with the two character tests below, while the e-mail check lower-cases first and then tests the
 * parts around the '@'.
 */
#include "assistant/account_inputs.h"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <vector>

#include "base/text_trim.h"
#include "base/utf8.h"

namespace quodra::assistant {

namespace {

// U+FEFF counts as a blank although it isn't a Unicode space. U+0085 is excluded, so a sign-in
// code containing it is refused.
bool is_blank_char(char32_t c) { return c == 0xFEFF || (c != 0x85 && base::is_unicode_space(c)); }

// Covers control characters, the line and paragraph separators, and Unicode format characters such
// as the zero-width space. Tabs and line breaks are controls, so a name loses them instead of
// keeping them as blanks.
bool is_removed(char32_t c) {
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) return true;
  return u_charType(static_cast<UChar32>(c)) == U_FORMAT_CHAR;
}

bool local_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::string_view("!#$%&'*+/=?^_`{|}~-").find(c) != std::string_view::npos;
}

// Runs the test on each piece between dots, including empty ones: "a." yields "a" and "", and an
// empty text yields one empty piece. Leading, trailing and doubled dots therefore fail as long as
// the test refuses empty pieces.
template <class F>
bool dot_separated_ok(std::string_view s, F&& ok) {
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = s.find('.', start);
    if (!ok(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start))) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

std::optional<std::string> parse_sign_in_code(std::string_view text) {
  std::string code;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = base::next_code_point(text, i);
    if (is_blank_char(c) || c == '-') continue;
    // A ninth digit ends the parse at once. Comparing with '0' and '9' admits ASCII digits alone,
    // so full-width digits are refused and the cast below can't lose anything.
    if (c < '0' || c > '9' || code.size() == 8) return std::nullopt;
    code += static_cast<char>(c);
  }
  if (code.size() != 8) return std::nullopt;
  return code;
}

std::optional<std::string> sanitize_display_name(std::string_view text, std::size_t max_chars) {
  std::string answer, held;
  std::size_t answer_chars = 0, held_chars = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t at = i;
    char32_t c = base::next_code_point(text, i);
    // Tested before the blanks, because U+FEFF and U+0085 match here too and should vanish without
    // counting as characters.
    if (is_removed(c)) continue;
    if (is_blank_char(c)) {
      if (answer_chars == 0) continue;
      // Blanks wait in held until another visible character follows. Trailing ones are thus
      // neither returned nor counted against the limit.
      held.append(text.substr(at, i - at));
      ++held_chars;
      continue;
    }
    // The waiting blanks count here, since they are about to become inner ones. With a limit of
    // 80, 40 letters, 2 blanks and 38 letters fit, and one more letter gives nothing.
    if (answer_chars + held_chars >= max_chars) return std::nullopt;
    answer += held;
    answer_chars += held_chars;
    held.clear();
    held_chars = 0;
    answer.append(text.substr(at, i - at));
    ++answer_chars;
  }
  if (answer_chars < 2) return std::nullopt;
  return answer;
}

std::optional<std::string> check_email_address(std::string_view text) {
  std::string_view trimmed = base::trim_space_and_bom(text);
  std::string lower;
  // Lower-casing comes before the length and character tests because it can change both: the
  // Kelvin sign is three bytes and becomes a plain "k". The root locale keeps the result
  // independent of the user's language.
  icu::UnicodeString::fromUTF8(icu::StringPiece(trimmed.data(), static_cast<int32_t>(trimmed.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(lower);
  if (lower.size() < 3 || lower.size() > 254) return std::nullopt;
  std::size_t at = lower.find('@');
  if (at == std::string::npos) return std::nullopt;
  // The split is at the first '@'. A second one lands in the domain, where the character test
  // refuses it.
  std::string_view local = std::string_view(lower).substr(0, at), domain = std::string_view(lower).substr(at + 1);
  bool local_ok = dot_separated_ok(local, [](std::string_view p) {
    if (p.empty()) return false;
    for (char c : p)
      if (!local_char(c)) return false;
    return true;
  });
  bool domain_ok = domain.find('.') != std::string_view::npos && dot_separated_ok(domain, [](std::string_view p) {
    if (p.empty() || p.size() > 63 || p.front() == '-' || p.back() == '-') return false;
    for (char c : p)
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
  });
  if (!local_ok || !domain_ok) return std::nullopt;
  return lower;
}

}  // namespace quodra::assistant
