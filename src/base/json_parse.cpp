// The depth-limited JSON parse, built here once for the two JSON types the code uses.
#include "base/json_parse.h"

#include "base/json_limited_sax.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace quodra::base {


template <class Json>
std::expected<Json, std::string> parse_json_as(std::string_view text, int max_depth) {
  Json result;
  detail::LimitedSax<Json> sax(result, max_depth);
  bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true);
  if (!sax.error().empty()) return std::unexpected(sax.error());
  if (!ok) return std::unexpected(std::string("invalid JSON"));
  return result;
}

template std::expected<nlohmann::json, std::string> parse_json_as<nlohmann::json>(std::string_view, int);
template std::expected<nlohmann::ordered_json, std::string> parse_json_as<nlohmann::ordered_json>(std::string_view,
                                                                                                  int);

std::expected<nlohmann::ordered_json, std::string> parse_json(std::string_view text, int max_depth) {
  return parse_json_as<nlohmann::ordered_json>(text, max_depth);
}

}  // namespace quodra::base
