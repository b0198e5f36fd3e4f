/*
 * Turns parsed JSON values into C++ values or into one line of error text. The readers check the
 * JSON type before they take a value, so a mismatch comes back in the Read result and not as an
 * exception of the JSON library. Enumerations take two steps: `read_enum` finds the variant and
 * points at its data, then one of the last functions checks that data's shape.
 */
#include "dock/json_fields.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/json_text.h"

namespace quodra::dock::json_fields {

std::string found_text(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "unit value";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    // The library keeps non-negative parsed integers as unsigned and negative ones as signed; each
    // is fetched in its own type so that values above the signed 64-bit range print correctly.
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case Json::value_t::number_float: return fmt::format("floating point `{}`", base::json_real_text(v.get<double>()));
    case Json::value_t::string: {
      std::string out = "string ";
      base::append_json_string(out, v.get_ref<const std::string&>());
      return out;
    }
    case Json::value_t::array: return "sequence";
    // Besides objects, the library's binary and discarded kinds end here.
    default: return "map";
  }
}

std::string invalid_type(const Json& v, std::string_view wanted) {
  return fmt::format("invalid type: {}, expected {}", found_text(v), wanted);
}
std::string invalid_length(std::size_t n, std::string_view wanted) {
  return fmt::format("invalid length {}, expected {}", n, wanted);
}
std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }

// Two names read "`a` or `b`", three or more "one of `a`, `b`, `c`", and a single name stands
// alone after "expected".
std::string unknown_variant(std::string_view name, Names names) {
  std::string out = fmt::format("unknown variant `{}`, expected ", name);
  if (names.size() == 2) return out + fmt::format("`{}` or `{}`", names[0], names[1]);
  if (names.size() > 2) out += "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) out += fmt::format("{}`{}`", i ? ", " : "", names[i]);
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

// A float is refused even when it is whole: 3.0 gives "invalid type", while -3 has an acceptable
// type and gives "invalid value".
Read<std::uint64_t> read_unsigned(const Json& v, std::string_view wanted) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  // A tree built in code holds small integers as signed ones.
  if (v.is_number_integer()) {
    const std::int64_t n = v.get<std::int64_t>();
    if (n >= 0) return static_cast<std::uint64_t>(n);
    return std::unexpected(fmt::format("invalid value: integer `{}`, expected {}", n, wanted));
  }
  return std::unexpected(invalid_type(v, wanted));
}

Read<float> read_f32(const Json& v) {
  if (!v.is_number()) return std::unexpected(invalid_type(v, "f32"));
  return static_cast<float>(v.get<double>());
}

Read<std::optional<float>> read_optional_f32(const Json& v) {
  if (v.is_null()) return std::optional<float>();
  auto f = read_f32(v);
  if (!f) return std::unexpected(f.error());
  return std::optional<float>(*f);
}

template <std::size_t N>
Read<std::array<float, N>> read_floats(const Json& v, std::string_view too_many) {
  const std::string wanted = fmt::format("an array of length {}", N);
  if (!v.is_array()) return std::unexpected(invalid_type(v, wanted));
  std::array<float, N> out{};
  // Elements are read before the length is judged, so a bad element is reported first: with N = 4,
  // [1, "x"] names the string, while [1, 2] gives "invalid length 2".
  for (std::size_t i = 0; i < N && i < v.size(); ++i) {
    auto f = read_f32(v[i]);
    if (!f) return std::unexpected(f.error());
    out[i] = *f;
  }
  if (v.size() < N) return std::unexpected(invalid_length(v.size(), wanted));
  if (v.size() > N) return std::unexpected(invalid_length(v.size(), too_many));
  return out;
}
// The template's body is in this .cpp, so a size used elsewhere needs its instantiation here or
// the program does not link.
template Read<std::array<float, 2>> read_floats<2>(const Json&, std::string_view);
template Read<std::array<float, 4>> read_floats<4>(const Json&, std::string_view);

// Widening to double is exact, so `read_f32` gives the same float back. The null written for a
// non-finite value is refused by `read_f32` and read as absent by `read_optional_f32`.
Json f32_json(float v) { return std::isfinite(v) ? Json(static_cast<double>(v)) : Json(nullptr); }
Json optional_f32_json(const std::optional<float>& v) { return v ? f32_json(*v) : Json(nullptr); }

// The returned `data` points into `v`, so `v` must outlive the result.
Read<EnumValue> read_enum(const Json& v, Names names) {
  std::string_view name;
  const Json* data = nullptr;
  if (v.is_string()) {
    name = v.get_ref<const std::string&>();
  } else if (v.is_object()) {
    if (v.size() != 1) return std::unexpected(std::string("invalid value: map, expected map with a single key"));
    // `key()` refers to the string held by the object, so the view stays valid after the temporary
    // iterator is gone.
    name = v.begin().key();
    data = &v.begin().value();
  } else {
    return std::unexpected(invalid_type(v, "string or map"));
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return EnumValue{i, data};
  return std::unexpected(unknown_variant(name, names));
}

// {"Start": null} counts as the bare name; {"Start": 1} fails with "expected unit".
Read<std::size_t> read_unit_enum(const Json& v, Names names) {
  auto e = read_enum(v, names);
  if (!e) return std::unexpected(e.error());
  if (e->data && !e->data->is_null()) return std::unexpected(invalid_type(*e->data, "unit"));
  return e->variant;
}

Read<const Json*> struct_variant_data(const EnumValue& e) {
  if (!e.data) return std::unexpected(std::string("invalid type: unit variant, expected struct variant"));
  if (!e.data->is_object()) return std::unexpected(invalid_type(*e.data, "struct variant"));
  return e.data;
}

// Only the presence of data is checked: {"Ratio": null} passes here and is left to the reader of
// the value.
Read<const Json*> newtype_variant_data(const EnumValue& e) {
  if (!e.data) return std::unexpected(std::string("invalid type: unit variant, expected newtype variant"));
  return e.data;
}

}  // namespace quodra::dock::json_fields
