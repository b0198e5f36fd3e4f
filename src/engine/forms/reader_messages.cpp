// Reader messages shared by every JSON reader of the forms.
#include "engine/forms/reader_messages.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/json_text.h"

namespace quodra::engine::forms {

std::string describe_json(const nlohmann::json& v) {
  using T = nlohmann::json::value_t;
  switch (v.type()) {
    case T::null: return "unit value";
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
    default: return "unit value";
  }
}

std::string invalid_type(const nlohmann::json& v, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe_json(v), expected);
}
std::string invalid_value(const nlohmann::json& v, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", describe_json(v), expected);
}
std::string invalid_length(std::size_t n, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", n, expected);
}
std::string unknown_variant(std::string_view name, std::initializer_list<std::string_view> accepted) {
  std::string list;
  for (auto a : accepted) {
    if (!list.empty()) list += ", ";
    list += fmt::format("`{}`", a);
  }
  return fmt::format("unknown variant `{}`, expected one of {}", name, list);
}
std::string missing_field(std::string_view name) { return fmt::format("missing field `{}`", name); }
std::string duplicate_field(std::string_view name) { return fmt::format("duplicate field `{}`", name); }

}  // namespace quodra::engine::forms
