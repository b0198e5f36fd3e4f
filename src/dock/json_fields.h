// Reading the docking records from parsed JSON values, with one wording for every
// failure ("invalid type: integer `3`, expected a boolean", "missing field `panel`"), so
// that a hand-edited workspace file or a remote request learns which value was refused.
// Include only in .cpp files.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quodra::dock::json_fields {

using Json = nlohmann::json;
template <class T>
using Read = std::expected<T, std::string>;
using Names = std::span<const std::string_view>;

/// How a value is named in an error: "null", "boolean `true`", "integer `3`", "floating
/// point `2.5`", "string \"x\"", "sequence", "map".
std::string found_text(const Json& v);
std::string invalid_type(const Json& v, std::string_view wanted);
std::string invalid_length(std::size_t n, std::string_view wanted);
std::string missing_field(std::string_view key);
/// "unknown variant `x`, expected `a` or `b`" / "…, expected one of `a`, `b`, `c`".
std::string unknown_variant(std::string_view name, Names names);

Read<bool> read_bool(const Json& v);
Read<std::string> read_string(const Json& v);
/// Non-negative integers within 64 bits; `wanted` names the type ("usize", "u64").
Read<std::uint64_t> read_unsigned(const Json& v, std::string_view wanted);
/// Any JSON number, to the nearest 32-bit value.
Read<float> read_f32(const Json& v);
/// Null reads as absent.
Read<std::optional<float>> read_optional_f32(const Json& v);
/// An array of exactly N numbers; `too_many` is the wording for a longer array.
template <std::size_t N>
Read<std::array<float, N>> read_floats(const Json& v, std::string_view too_many = "fewer elements in array");

/// A 32-bit value as the equal double, null when it is not finite.
Json f32_json(float v);
Json optional_f32_json(const std::optional<float>& v);

/// Reads each element of a JSON array with `one`.
template <class T, class F>
Read<std::vector<T>> read_list(const Json& v, F&& one) {
  if (!v.is_array()) return std::unexpected(invalid_type(v, "a sequence"));
  std::vector<T> out;
  out.reserve(v.size());
  for (const Json& e : v) {
    auto r = one(e);
    if (!r) return std::unexpected(r.error());
    out.push_back(std::move(*r));
  }
  return out;
}

/// An enumeration value: a bare name (variant without data) or a one-key object (name to
/// data). `data` is null for a bare name.
struct EnumValue {
  std::size_t variant = 0;
  const Json* data = nullptr;
};
Read<EnumValue> read_enum(const Json& v, Names names);
/// Variants without data: "Name" or {"Name": null}.
Read<std::size_t> read_unit_enum(const Json& v, Names names);
/// The data of a variant with named fields, which must be an object.
Read<const Json*> struct_variant_data(const EnumValue& e);
/// The data of a one-value variant.
Read<const Json*> newtype_variant_data(const EnumValue& e);

/// How a field of a record is read when its key or element is missing.
enum class Missing : std::uint8_t {
  Required,  ///< a missing key fails; the array element must be given
  Optional,  ///< a missing key is absent; the array element must be given
  Default,   ///< a missing key or trailing element takes the default (or is absent)
};

struct FieldRule {
  std::string_view key;
  Missing missing;
};

/// The record rule: an object is read key by key in byte order (unknown keys skipped),
/// an array in field order; `field(i, value)` reads field i. Fails with "missing field",
/// "invalid length k, expected struct Name with m elements", "invalid length n, expected
/// fewer elements in array" or "invalid type: …, expected struct Name". `seen` (when
/// given) tells which fields were present.
template <class Field>
Read<void> read_record(const Json& v, std::span<const FieldRule> fields, std::string_view name, Field&& field,
                       std::vector<bool>* seen = nullptr) {
  std::vector<bool> present(fields.size(), false);
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      std::size_t i = 0;
      while (i < fields.size() && fields[i].key != it.key()) ++i;
      if (i == fields.size()) continue;
      if (auto r = field(i, it.value()); !r) return r;
      present[i] = true;
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (!present[i] && fields[i].missing == Missing::Required) return std::unexpected(missing_field(fields[i].key));
  } else if (v.is_array()) {
    const std::size_t n = std::min(v.size(), fields.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (auto r = field(i, v[i]); !r) return r;
      present[i] = true;
    }
    for (std::size_t i = n; i < fields.size(); ++i)
      if (fields[i].missing == Missing::Required || fields[i].missing == Missing::Optional)
        return std::unexpected(
            invalid_length(i, std::string("struct ") + std::string(name) + " with " + std::to_string(fields.size()) +
                                  " elements"));
    if (v.size() > fields.size()) return std::unexpected(invalid_length(v.size(), "fewer elements in array"));
  } else {
    return std::unexpected(invalid_type(v, std::string("struct ") + std::string(name)));
  }
  if (seen) *seen = std::move(present);
  return {};
}

/// A pair given as an array of exactly two elements, each read by its own rule.
template <class First, class Second>
Read<void> read_pair(const Json& v, First&& first, Second&& second) {
  constexpr std::string_view wanted = "a tuple of size 2";
  if (!v.is_array()) return std::unexpected(invalid_type(v, wanted));
  if (v.size() > 0)
    if (auto r = first(v[0]); !r) return r;
  if (v.size() > 1)
    if (auto r = second(v[1]); !r) return r;
  if (v.size() < 2) return std::unexpected(invalid_length(v.size(), wanted));
  if (v.size() > 2) return std::unexpected(invalid_length(v.size(), "fewer elements in array"));
  return {};
}

/// Stores a successful read into `out`, or passes the failure on.
template <class T, class R>
Read<void> put(T& out, R&& r) {
  if (!r) return std::unexpected(std::move(r.error()));
  out = std::move(*r);
  return {};
}

}  // namespace quodra::dock::json_fields
