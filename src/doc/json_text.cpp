// Depth-limited JSON parse of outside text.
#include "doc/json_text.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace quodra::doc {

namespace {
// The depth of brackets outside strings; stops counting once past the limit.
bool nesting_within_limit(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') {
      if (++depth > kJsonMaxDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}
}  // namespace

std::expected<nlohmann::json, std::string> parse_json_text(std::string_view text) {
  // The library would skip a byte order mark; JSON text has none, and readers that
  // accept one remove it themselves before calling.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
    return std::unexpected(std::string("syntax error at byte 1: a byte order mark is not JSON text"));
  if (!nesting_within_limit(text))
    return std::unexpected(fmt::format("nesting deeper than {} levels", kJsonMaxDepth));
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

}  // namespace quodra::doc
