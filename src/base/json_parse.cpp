// The depth-limited JSON parse, built here once for the two JSON types the code uses.
#include "base/json_parse.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace quodra::base {

namespace {
// Builds the tree like the library's own DOM parser, but stops at the first container
// that would go deeper than the limit.
template <class Json>
class LimitedSax : public nlohmann::detail::json_sax_dom_parser<Json> {
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;

 public:
  LimitedSax(Json& result, int max_depth) : Base(result, /*allow_exceptions=*/false), max_depth_(max_depth) {}

  bool start_object(std::size_t n) { return ++depth_ > max_depth_ ? too_deep() : Base::start_object(n); }
  bool end_object() {
    --depth_;
    return Base::end_object();
  }
  bool start_array(std::size_t n) { return ++depth_ > max_depth_ ? too_deep() : Base::start_array(n); }
  bool end_array() {
    --depth_;
    return Base::end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string&, const Exception& ex) {
    if (error_.empty()) {
      std::string what = ex.what();
      // The library's text starts with "[json.exception.parse_error.101] parse error at …: ".
      auto colon = what.find(": ");
      error_ = fmt::format("invalid JSON at byte {}: {}", position,
                           colon == std::string::npos ? what : what.substr(colon + 2));
    }
    return false;
  }
  const std::string& error() const { return error_; }

 private:
  bool too_deep() {
    error_ = fmt::format("JSON nests deeper than {} levels", max_depth_);
    return false;
  }
  int max_depth_;
  int depth_ = 0;
  std::string error_;
};
}  // namespace

template <class Json>
std::expected<Json, std::string> parse_json_as(std::string_view text, int max_depth) {
  Json result;
  LimitedSax<Json> sax(result, max_depth);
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
