#include "engine/args/loose_key.h"

#include "base/utf8.h"
#include "text/unicode.h"

namespace quodra::engine {

// Each character is lowered alone: a key must not change with the letters around it
// (a final sigma stays "σ"), and names are short, so this stays cheap.
std::string loose_key(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = base::next_code_point(text, i);
    if (base::is_unicode_space(c) || c == U'-' || c == U'_') continue;
    if (c >= 0xC0) text::append_lower_char(key, c);
    else if (c >= U'A' && c <= U'Z') key.push_back(static_cast<char>(c - U'A' + U'a'));
    else base::append_utf8(key, c);
  }
  return key;
}

}  // namespace quodra::engine
