// Reading errors of stored interface records.
#include "ui/settings/json_read.h"

#include <fmt/format.h>

#include "base/json_text.h"

namespace quodra::ui::json_read {

std::string found_text(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "unit value";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    // The JSON library stores parsed non-negative integers as unsigned and negative ones as
    // signed. Each is fetched in its own type, so a number above the signed range is not shown as
    // negative.
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case Json::value_t::number_float: return fmt::format("floating point `{}`", base::json_real_text(v.get<double>()));
    // The text is written as a JSON string, so quotes and line breaks in it appear escaped in the
    // message.
    case Json::value_t::string: {
      std::string out = "string ";
      base::append_json_string(out, v.get_ref<const std::string&>());
      return out;
    }
    case Json::value_t::array: return "sequence";
    // Objects end up here, as would the library's binary and discarded kinds.
    default: return "map";
  }
}

std::string invalid_type(const Json& v, std::string_view wanted) {
  return fmt::format("invalid type: {}, expected {}", found_text(v), wanted);
}
std::string invalid_value(std::string_view found, std::string_view wanted) {
  return fmt::format("invalid value: {}, expected {}", found, wanted);
}
std::string invalid_length(std::size_t n, std::string_view wanted) {
  return fmt::format("invalid length {}, expected {}", n, wanted);
}
std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }

std::string unknown_variant(std::string_view name, Names names) {
  std::string out = fmt::format("unknown variant `{}`, expected ", name);
  // Two names are joined by "or"; a single name skips "one of" below and gives "expected `a`".
  if (names.size() == 2) return out + fmt::format("`{}` or `{}`", *names.begin(), *(names.begin() + 1));
  if (names.size() > 2) out += "one of ";
  bool first = true;
  for (std::string_view n : names) {
    out += fmt::format("{}`{}`", first ? "" : ", ", n);
    first = false;
  }
  return out;
}

Read<bool> read_bool(const Json& v) {
  if (!v.is_boolean()) return std::unexpected(invalid_type(v, "a boolean"));
  return v.get<bool>();
}

Read<std::string> read_string(const Json& v) {
  if (!v.is_string()) return std::unexpected(invalid_type(v, "a string"));
  return v.get<std::string>();
}

Read<std::optional<std::string>> read_optional_string(const Json& v) {
  // Null has to be caught first, because read_string refuses it as an invalid type.
  if (v.is_null()) return std::optional<std::string>();
  auto s = read_string(v);
  if (!s) return std::unexpected(s.error());
  return std::optional<std::string>(std::move(*s));
}

Read<std::vector<std::string>> read_string_list(const Json& v) {
  if (!v.is_array()) return std::unexpected(invalid_type(v, "a sequence"));
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const Json& e : v) {
    auto s = read_string(e);
    // The first element that is not a string ends the reading, and the strings read before it are
    // dropped.
    if (!s) return std::unexpected(s.error());
    out.push_back(std::move(*s));
  }
  return out;
}

// With a limit of 255, both 256 and -1 are invalid values, but 2.0 is an invalid type, since a
// floating point number is never converted.
Read<std::uint64_t> read_unsigned(const Json& v, std::uint64_t limit, std::string_view wanted) {
  // This test comes first because is_number_integer is true for unsigned numbers too, and a large
  // one fetched as signed would turn negative.
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    if (n > limit) return std::unexpected(invalid_value(found_text(v), wanted));
    return n;
  }
  if (v.is_number_integer()) {
    auto n = v.get<std::int64_t>();
    // The sign is checked before the cast: -1 would become the largest 64-bit number and pass a
    // limit of that size.
    if (n < 0 || static_cast<std::uint64_t>(n) > limit) return std::unexpected(invalid_value(found_text(v), wanted));
    return static_cast<std::uint64_t>(n);
  }
  return std::unexpected(invalid_type(v, wanted));
}

Read<double> read_real(const Json& v, std::string_view wanted) {
  if (!v.is_number()) return std::unexpected(invalid_type(v, wanted));
  // Integers are accepted and converted, so those beyond 2^53 may lose their last digits.
  return v.get<double>();
}

Read<std::pair<std::string, const Json*>> single_key(const Json& v) {
  if (v.is_object()) {
    if (v.size() != 1) return std::unexpected(invalid_value("map", "map with a single key"));
    // The key is copied but the content is a pointer into `v`, valid only while `v` lives
    // unchanged.
    return std::pair<std::string, const Json*>(v.begin().key(), &v.begin().value());
  }
  return std::unexpected(invalid_type(v, "string or map"));
}

Read<std::size_t> read_unit_enum(const Json& v, Names names) {
  // Stays null for the plain string form, which has no content to check.
  const Json* content = nullptr;
  std::string name;
  if (v.is_string()) {
    name = v.get<std::string>();
  } else {
    auto member = single_key(v);
    if (!member) return std::unexpected(member.error());
    name = std::move(member->first);
    content = member->second;
  }
  std::size_t i = 0;
  for (std::string_view n : names) {
    if (n == name) {
      // Content is looked at only after the name has matched, so {"x": 3} with an unknown x
      // reports the variant and not the 3.
      if (content && !content->is_null()) return std::unexpected(invalid_type(*content, "unit"));
      return i;
    }
    ++i;
  }
  return std::unexpected(unknown_variant(name, names));
}

}  // namespace quodra::ui::json_read
