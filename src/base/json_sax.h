// The depth-limited builder of a JSON tree from parse events, for the shared parse and for
// parses that check more on the way (repeated keys). Include only in .cpp files.
#pragma once

#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace quodra::base {

namespace detail {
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
  /// How many containers are open: 1 inside the top-level object or array.
  int depth() const { return depth_; }

 private:
  bool too_deep() {
    error_ = fmt::format("JSON nests deeper than {} levels", max_depth_);
    return false;
  }
  int max_depth_;
  int depth_ = 0;
  std::string error_;
};
}  // namespace detail

}  // namespace quodra::base
