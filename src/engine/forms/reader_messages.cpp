// Reader messages shared by every JSON reader of the forms.
#include "engine/forms/reader_messages.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "doc/json_text.h"

namespace quodra::engine::forms {

// The wording comes from the doc function, so a change there alters both the type and the value
// messages.
std::string describe_json(const nlohmann::json& v) {
  return doc::json_value_unit_found(v);
}

std::string invalid_type(const nlohmann::json& v, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe_json(v), expected);
}
std::string invalid_value(const nlohmann::json& v, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", describe_json(v), expected);
}
// Takes a count instead of a JSON value and has no colon: 3 with "2 numbers" gives "invalid length
// 3, expected 2 numbers".
std::string invalid_length(std::size_t n, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", n, expected);
}
std::string unknown_variant(std::string_view name, std::initializer_list<std::string_view> accepted) {
  std::string list;
  for (auto a : accepted) {
    // The separator goes before each name but the first. The backticks make the list non-empty
    // after one pass, even for an empty name, so names a and b give "`a`, `b`".
    if (!list.empty()) list += ", ";
    list += fmt::format("`{}`", a);
  }
  return fmt::format("unknown variant `{}`, expected one of {}", name, list);
}
std::string missing_field(std::string_view name) { return fmt::format("missing field `{}`", name); }
std::string duplicate_field(std::string_view name) { return fmt::format("duplicate field `{}`", name); }

}  // namespace quodra::engine::forms
