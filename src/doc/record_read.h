// Reading the style and device records (plotter configurations, papers, dimension
// styles, colours) from parsed JSON values, with one wording for every refusal
// ("invalid type: floating point `2.0`, expected u8", "unknown variant `x`, expected
// `a` or `b`"), so that a hand-edited file says which value was wrong. A read gives the
// whole record or the first refusal, never part of a record. Include only in .cpp files.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/json_text.h"

namespace quodra::doc::record_read {

using Json = nlohmann::json;
template <class T>
using Read = std::expected<T, std::string>;
using Names = std::span<const std::string_view>;

inline constexpr std::string_view kFewerElements = "fewer elements in array";

std::unexpected<std::string> invalid_type(const Json& v, std::string_view wanted);
std::unexpected<std::string> invalid_value(std::string_view found, std::string_view wanted);
std::unexpected<std::string> invalid_length(std::size_t n, std::string_view wanted);
std::unexpected<std::string> duplicate_field(std::string_view key);
std::unexpected<std::string> missing_field(std::string_view key);
/// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string variant_list(Names names);
std::unexpected<std::string> unknown_variant(std::string_view name, Names names);

Read<std::string> read_string(const Json& v);
/// Null gives none.
Read<std::optional<std::string>> read_optional_string(const Json& v);
Read<bool> read_bool(const Json& v);
/// Any number; an integer becomes the nearest real.
Read<double> real_from_value(const Json& v);
/// An array of exactly four numbers (a paper's margins).
Read<std::array<double, 4>> list_from_value(const Json& v);
/// An integer inside [lo, hi]; a real, even a whole one, is of the wrong type. `kind`
/// is the type named in refusals ("u8", "i16", "u32" …).
Read<std::int64_t> read_integer(const Json& v, std::int64_t lo, std::int64_t hi, std::string_view kind);

template <std::integral T>
Read<T> read_int(const Json& v, std::string_view kind) {
  auto n = read_integer(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), kind);
  if (!n) return std::unexpected(n.error());
  return static_cast<T>(*n);
}

// The number readers of the record fields, each naming its type in refusals.
inline Read<std::uint8_t> u8_from_value(const Json& v) { return read_int<std::uint8_t>(v, "u8"); }
inline Read<std::int16_t> i16_from_value(const Json& v) { return read_int<std::int16_t>(v, "i16"); }
inline Read<std::uint16_t> u16_from_value(const Json& v) { return read_int<std::uint16_t>(v, "u16"); }
inline Read<std::uint32_t> u32_from_value(const Json& v) { return read_int<std::uint32_t>(v, "u32"); }

/// A variant without content, as its exact name or as a map of that one name to null.
/// Gives the variant's position in `names`.
Read<std::size_t> read_enum(const Json& v, Names names);

/// read_enum giving the enumeration whose values are the positions in `names`.
template <class E>
Read<E> enum_from_value(const Json& v, Names names) {
  Read<std::size_t> i = read_enum(v, names);
  if (!i) return std::unexpected(std::move(i.error()));
  return static_cast<E>(*i);
}

/// Each element of an array read with `one`; the first refusal ends the read.
template <class T, class F>
Read<std::vector<T>> list_from_value(const Json& v, F&& one) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  std::vector<T> out;
  out.reserve(v.size());
  for (const Json& e : v) {
    Read<T> r = one(e);
    if (!r) return std::unexpected(std::move(r.error()));
    out.push_back(std::move(*r));
  }
  return out;
}

/// The positional form of a record: element i is the value of key i; missing trailing
/// elements leave their fields at the defaults `out` holds, and more elements than keys
/// are refused once every field was read.
template <class T, class Field>
Read<T> record_from_array(const Json& v, Names keys, T out, Field&& field) {
  const std::size_t n = std::min(v.size(), keys.size());
  for (std::size_t i = 0; i < n; ++i)
    if (Read<void> r = field(out, i, v[i]); !r) return std::unexpected(std::move(r.error()));
  if (v.size() > keys.size()) return invalid_length(v.size(), kFewerElements);
  return out;
}

/// The record rule. An object is read by key (exact keys; others skipped unexamined;
/// a key read twice refused), an array by position (short arrays leave the trailing
/// fields at their defaults; a longer one is refused once every field was read). Any
/// other value is refused naming `wanted` ("struct PlotterConfig"). `out` holds the
/// defaults; `field(out, i, value)` reads the value of key i into it.
template <class T, class Field>
Read<T> read_record(const Json& v, Names keys, std::string_view wanted, T out, Field&& field) {
  if (v.is_object()) {
    std::vector<bool> seen(keys.size(), false);
    for (auto it = v.begin(); it != v.end(); ++it) {
      std::size_t i = 0;
      while (i < keys.size() && keys[i] != it.key()) ++i;
      if (i == keys.size()) continue;
      if (seen[i]) return duplicate_field(keys[i]);
      seen[i] = true;
      if (Read<void> r = field(out, i, it.value()); !r) return std::unexpected(std::move(r.error()));
    }
    return out;
  }
  if (v.is_array()) return record_from_array(v, keys, std::move(out), field);
  return invalid_type(v, wanted);
}

/// Stores a read value into `out`, or passes the refusal on.
template <class T, class U>
Read<void> assign(T& out, Read<U> r) {
  if (!r) return std::unexpected(std::move(r.error()));
  out = std::move(*r);
  return {};
}

}  // namespace quodra::doc::record_read
