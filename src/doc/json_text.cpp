// Depth-limited JSON parse of outside text, through the program's one limited parser.
#include "doc/json_text.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "base/json_text.h"

namespace quodra::doc {

std::expected<nlohmann::json, std::string> parse_json_text(std::string_view text) {
  // The library would skip a byte order mark; JSON text has none, and readers that
  // accept one remove it themselves before calling.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
    return std::unexpected(std::string("syntax error at byte 1: a byte order mark is not JSON text"));
  return base::parse_json_as<nlohmann::json>(text, int(kJsonMaxDepth));
}

std::string json_value_found(const nlohmann::json& v) {
  using T = nlohmann::json::value_t;
  switch (v.type()) {
    case T::boolean: return fmt::format("boolean `{}`", v.get<bool>() ? "true" : "false");
    case T::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case T::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case T::number_float: return fmt::format("floating point `{}`", base::json_real_text(v.get<double>()));
    case T::string: {
      std::string s = "string ";
      base::append_json_string(s, v.get_ref<const std::string&>());
      return s;
    }
    case T::array: return "sequence";
    case T::object: return "map";
    default: return "null";
  }
}

}  // namespace quodra::doc
