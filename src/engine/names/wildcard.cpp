// Wildcard matching with a single remembered star (no backtracking stack).
#include "engine/names/wildcard.h"

#include <optional>
#include <vector>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace quodra::engine {

namespace {

// Full Unicode lower-casing, then at most limit code points.
std::vector<UChar32> folded_chars(std::string_view s, std::size_t limit) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  // The root locale: a Turkish user's locale would lower I to a dotless i and miss "item".
  u.toLower(icu::Locale::getRoot());
  std::vector<UChar32> out;
  for (int32_t i = 0; i < u.length() && out.size() < limit;) {
    UChar32 c = u.char32At(i);
    out.push_back(c);
    i = u.moveIndex32(i, 1);
  }
  return out;
}

}  // namespace

bool wildcard_match(std::string_view pattern_text, std::string_view text_text) {
  const std::vector<UChar32> p = folded_chars(pattern_text, 1024);
  const std::vector<UChar32> t = folded_chars(text_text, 4096);
  std::size_t pi = 0, ti = 0;
  std::optional<std::size_t> star;
  std::size_t mark = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == '#' && t[ti] >= '0' && t[ti] <= '9') {
      ++pi, ++ti;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ti;
    } else if (pi < p.size() && p[pi] != '#' && (p[pi] == '?' || p[pi] == t[ti])) {
      ++pi, ++ti;
    } else if (star) {
      pi = *star + 1;
      ti = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace quodra::engine
