/*
 * Turns one JSON value into a string, boolean, number, four-number array or position in a name
 * list, or into the text of a refusal. The refusal builders return std::unexpected, which converts
 * to the Read<T> of whichever reader calls them, so a reader refuses by returning the builder's
 * result. Readers test the stored JSON type before calling get, because get would otherwise throw
 * or convert the value. The numeric readers declared in the header reach read_integer through
 * read_int, which supplies the limits of the target type.
 */
#include "doc/record_read.h"

#include <fmt/format.h>

namespace quodra::doc::record_read {

std::unexpected<std::string> invalid_type(const Json& v, std::string_view wanted) {
  return std::unexpected(fmt::format("invalid type: {}, expected {}", json_value_found(v), wanted));
}

std::unexpected<std::string> invalid_value(std::string_view found, std::string_view wanted) {
  return std::unexpected(fmt::format("invalid value: {}, expected {}", found, wanted));
}

std::unexpected<std::string> invalid_length(std::size_t n, std::string_view wanted) {
  return std::unexpected(fmt::format("invalid length {}, expected {}", n, wanted));
}

std::unexpected<std::string> duplicate_field(std::string_view key) {
  return std::unexpected(fmt::format("duplicate field `{}`", key));
}

std::unexpected<std::string> missing_field(std::string_view key) {
  return std::unexpected(fmt::format("missing field `{}`", key));
}

std::string variant_list(Names names) {
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) out += fmt::format("{}`{}`", i ? ", " : "", names[i]);
  return out;
}

std::unexpected<std::string> unknown_variant(std::string_view name, Names names) {
  return std::unexpected(fmt::format("unknown variant `{}`, expected {}", name, variant_list(names)));
}

Read<std::string> read_string(const Json& v) {
  if (!v.is_string()) return invalid_type(v, "a string");
  return v.get<std::string>();
}

Read<std::optional<std::string>> read_optional_string(const Json& v) {
  if (v.is_null()) return std::optional<std::string>();
  auto s = read_string(v);
  if (!s) return std::unexpected(std::move(s.error()));
  return std::optional<std::string>(std::move(*s));
}

Read<bool> read_bool(const Json& v) {
  if (!v.is_boolean()) return invalid_type(v, "a boolean");
  return v.get<bool>();
}

Read<double> real_from_value(const Json& v) {
  if (!v.is_number()) return invalid_type(v, "f64");
  return v.get<double>();
}

Read<std::array<double, 4>> list_from_value(const Json& v) {
  constexpr std::string_view kWanted = "an array of length 4";
  if (!v.is_array()) return invalid_type(v, kWanted);
  // Elements are read before the length is judged, so a bad element outranks a wrong count: [1,
  // "x"] is refused for the string, [1, 2] for its length. Elements past the fourth are not
  // examined.
  std::array<double, 4> out{};
  const std::size_t n = std::min<std::size_t>(v.size(), 4);
  for (std::size_t i = 0; i < n; ++i) {
    auto x = real_from_value(v[i]);
    if (!x) return std::unexpected(std::move(x.error()));
    out[i] = *x;
  }
  if (v.size() < 4) return invalid_length(v.size(), kWanted);
  if (v.size() > 4) return invalid_length(v.size(), kFewerElements);
  return out;
}

Read<std::int64_t> read_integer(const Json& v, std::int64_t lo, std::int64_t hi, std::string_view kind) {
  // The unsigned test comes first because is_number_integer is also true for unsigned values.
  // Fetched as int64, 18446744073709551615 would wrap to -1 and pass the range of an i16.
  if (v.is_number_unsigned()) {
    const std::uint64_t u = v.get<std::uint64_t>();
    // Testing hi for a negative value first keeps the cast from turning it into a huge limit.
    if (hi >= 0 && u <= static_cast<std::uint64_t>(hi)) return static_cast<std::int64_t>(u);
    return invalid_value(json_value_found(v), kind);
  }
  if (v.is_number_integer()) {
    const std::int64_t i = v.get<std::int64_t>();
    if (i >= lo && i <= hi) return i;
    return invalid_value(json_value_found(v), kind);
  }
  return invalid_type(v, kind);
}

Read<std::size_t> read_enum(const Json& v, Names names) {
  const std::string* name = nullptr;
  const Json* content = nullptr;
  if (v.is_string()) {
    name = &v.get_ref<const std::string&>();
  } else if (v.is_object()) {
    if (v.size() != 1) return invalid_value("map", "map with a single key");
    name = &v.begin().key();
    content = &v.begin().value();
  } else {
    return invalid_type(v, "string or map");
  }
  std::size_t i = 0;
  while (i < names.size() && names[i] != *name) ++i;
  if (i == names.size()) return unknown_variant(*name, names);
  // The name is checked before its content, so an unknown name with content is refused as an
  // unknown variant.
  if (content && !content->is_null()) return invalid_type(*content, "unit");
  return i;
}

}  // namespace quodra::doc::record_read
