// The depth-limited JSON parse, built here once for the two JSON types the code uses.
#include "base/json_parse.h"

#include <charconv>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/json_sax.h"

namespace quodra::base {

template <class Json>
std::expected<Json, std::string> parse_json_as(std::string_view text, int max_depth) {
  Json result;
  // The handler fills `result` in place through a reference, so `result` must outlive it.
  detail::LimitedSax<Json> sax(result, max_depth);
  // The final `true` makes anything but white space after the first value an error.
  bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true);
  // Both failures, depth and syntax, leave their text in the handler, so it is asked before the
  // bare result flag.
  if (!sax.error().empty()) return std::unexpected(sax.error());
  if (!ok) return std::unexpected(std::string("invalid JSON"));
  return result;
}

// The template body is visible only in this file, so another Json type needs its own instantiation
// here to link.
template std::expected<nlohmann::json, std::string> parse_json_as<nlohmann::json>(std::string_view, int);
template std::expected<nlohmann::ordered_json, std::string> parse_json_as<nlohmann::ordered_json>(std::string_view,
                                                                                                  int);

std::string json_error_at_line_column(const std::string& message, std::string_view text) {
  constexpr std::string_view prefix = "invalid JSON at byte ";
  const std::size_t colon = message.find(": ");
  if (!message.starts_with(prefix) || colon == std::string::npos) return message;
  std::size_t byte = 0;
  std::from_chars(message.data() + prefix.size(), message.data() + colon, byte);
  std::size_t line = 1, column = 1;
  for (std::size_t k = 0; k + 1 < byte && k < text.size(); ++k) {
    if (text[k] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return fmt::format("{} at line {} column {}", message.substr(colon + 2), line, column);
}

std::expected<nlohmann::ordered_json, std::string> parse_json(std::string_view text, int max_depth) {
  return parse_json_as<nlohmann::ordered_json>(text, max_depth);
}

}  // namespace quodra::base
