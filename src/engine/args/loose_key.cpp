#include "engine/args/loose_key.h"

#include "base/utf8.h"
#include "text/unicode.h"

namespace quodra::engine {

std::string loose_key(std::string_view text) {
  std::string kept;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = base::next_code_point(text, i);
    if (!base::is_unicode_space(c) && c != U'-' && c != U'_') base::append_utf8(kept, c);
  }
  return text::unicode_lower(kept);
}

}  // namespace quodra::engine
