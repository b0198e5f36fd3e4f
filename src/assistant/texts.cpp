/*
 * Blank tests and character cuts rest on the Unicode helpers of base; the byte cut and the JSON
 * form are worked out here.
 */
#include "assistant/texts.h"

#include <nlohmann/json.hpp>

#include "base/utf8.h"

namespace quodra::assistant {

bool is_blank(std::string_view text) { return base::trim_unicode(text).empty(); }

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t cut = max_bytes;
  // A UTF-8 character has at most three continuation bytes, hence three steps back. "abc€" cut at
  // 4 lands inside the sign and gives "abc".
  for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back) --cut;
  return text.substr(0, cut);
}

std::string first_chars(std::string_view text, std::size_t n) { return std::string(base::first_chars(text, n)); }

std::string compact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace quodra::assistant
