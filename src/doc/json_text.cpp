// Depth-limited JSON parse of outside text, through the program's one limited parser.
#include "doc/json_text.h"

#include <charconv>
#include <cmath>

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

namespace {

// The real in a message: the shortest text that reads back, with a whole number keeping
// its ".0" even where the JSON text form would switch to an exponent (1e20).
std::string found_real_text(double x) {
  std::string s = base::json_real_text(x);
  if (!std::isfinite(x) || std::trunc(x) != x || s.find('e') == std::string::npos) return s;
  char buf[400];  // at most 309 digits and a sign
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  return std::string(buf, r.ptr) + ".0";
}

}  // namespace

std::string json_value_found(const nlohmann::json& v) {
  using T = nlohmann::json::value_t;
  switch (v.type()) {
    case T::boolean: return fmt::format("boolean `{}`", v.get<bool>() ? "true" : "false");
    case T::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case T::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case T::number_float: return fmt::format("floating point `{}`", found_real_text(v.get<double>()));
    case T::string: {
      std::string quoted;
      base::append_json_string(quoted, v.get_ref<const std::string&>());
      // JSON text escapes the controls below U+0020; a message escapes the others too
      // (U+007F to U+009F), which would otherwise reach the reader as raw bytes.
      std::string s = "string ";
      for (std::size_t i = 0; i < quoted.size(); ++i) {
        const auto c = static_cast<unsigned char>(quoted[i]);
        const auto next = i + 1 < quoted.size() ? static_cast<unsigned char>(quoted[i + 1]) : 0;
        if (c == 0x7F) {
          s += "\\u007f";
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
          s += fmt::format("\\u00{:02x}", next);
          ++i;
        } else {
          s += char(c);
        }
      }
      return s;
    }
    case T::array: return "sequence";
    case T::object: return "map";
    default: return "null";
  }
}

std::string json_value_unit_found(const nlohmann::json& v) {
  return v.is_null() ? std::string("unit value") : json_value_found(v);
}

}  // namespace quodra::doc
