// Depth-limited JSON parse of outside text, through the program's one limited parser.
#include "doc/json_text.h"

#include "base/json_parse.h"

namespace quodra::doc {

std::expected<nlohmann::json, std::string> parse_json_text(std::string_view text) {
  // The library would skip a byte order mark; JSON text has none, and readers that
  // accept one remove it themselves before calling.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
    return std::unexpected(std::string("syntax error at byte 1: a byte order mark is not JSON text"));
  return base::parse_json_as<nlohmann::json>(text, int(kJsonMaxDepth));
}

}  // namespace quodra::doc
