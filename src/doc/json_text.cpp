// Depth-limited JSON parse of outside text, through the program's one limited parser.
#include "doc/json_text.h"

#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "base/json_sax.h"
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

// The limited builder, stopping at the first key an open object already has.
class RepeatSax : public base::detail::LimitedSax<nlohmann::json> {
  using Base = base::detail::LimitedSax<nlohmann::json>;

 public:
  explicit RepeatSax(nlohmann::json& root) : Base(root, int(kJsonMaxDepth)) {}
  bool start_object(std::size_t n) {
    keys_.emplace_back();
    return Base::start_object(n);
  }
  bool end_object() {
    if (!keys_.empty()) keys_.pop_back();
    return Base::end_object();
  }
  bool key(std::string& k) {
    if (!keys_.empty() && !keys_.back().insert(k).second) {
      repeated_ = fmt::format("duplicate field `{}`", k);
      return false;
    }
    return Base::key(k);
  }
  const std::string& repeated() const { return repeated_; }

 private:
  std::vector<std::unordered_set<std::string>> keys_;
  std::string repeated_;
};

}  // namespace

std::string repeated_key_in(std::string_view text) {
  nlohmann::json root;
  RepeatSax sax(root);
  nlohmann::json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true);
  return sax.repeated();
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
