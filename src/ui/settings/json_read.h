// Reading stored interface records from parsed JSON values, with reading errors in one
// wording ("invalid type: integer `3`, expected a boolean"), so that a user who edits a
// settings file by hand learns which value was refused. Include only in .cpp files.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quodra::ui::json_read {

using Json = nlohmann::json;
template <class T>
using Read = std::expected<T, std::string>;
using Names = std::span<const std::string_view>;

/// How a value is named in an error: "unit value", "boolean `true`", "integer `3`",
/// "floating point `2.5`", "string \"x\"", "sequence", "map".
std::string found_text(const Json& v);
std::string invalid_type(const Json& v, std::string_view wanted);
std::string invalid_value(std::string_view found, std::string_view wanted);
std::string invalid_length(std::size_t n, std::string_view wanted);
std::string missing_field(std::string_view key);
/// "unknown variant `x`, expected `a` or `b`" / "…, expected one of `a`, `b`, `c`".
std::string unknown_variant(std::string_view name, Names names);

Read<bool> read_bool(const Json& v);
Read<std::string> read_string(const Json& v);
/// Null gives none.
Read<std::optional<std::string>> read_optional_string(const Json& v);
Read<std::vector<std::string>> read_string_list(const Json& v);
/// Non-negative integers up to the limit; `wanted` names the type ("u32", "u64").
Read<std::uint64_t> read_unsigned(const Json& v, std::uint64_t limit, std::string_view wanted);
/// Any JSON number.
Read<double> read_real(const Json& v, std::string_view wanted);

/// The enum rule for variants without content: "name" or {"name": null}. Gives the
/// variant's position in `names`.
Read<std::size_t> read_unit_enum(const Json& v, Names names);

/// The object key of a one-member enum object, or the error for any other value.
Read<std::pair<std::string, const Json*>> single_key(const Json& v);

/// The record rule: an object is read by key (keys that name no field are skipped), an
/// array by position (trailing fields may be left out, more elements are refused); any
/// other value is refused naming "struct {name}". `out` holds the defaults; `field`
/// reads the value of field i into it.
template <class T, class Field>
Read<T> read_record(const Json& v, std::span<const std::string_view> keys, std::string_view name, T out,
                    Field&& field) {
  auto one = [&](std::size_t i, const Json& value) -> Read<void> { return field(out, i, value); };
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      std::size_t i = 0;
      while (i < keys.size() && keys[i] != it.key()) ++i;
      if (i == keys.size()) continue;
      if (auto r = one(i, it.value()); !r) return std::unexpected(r.error());
    }
  } else if (v.is_array()) {
    if (v.size() > keys.size()) return std::unexpected(invalid_length(v.size(), "fewer elements in array"));
    for (std::size_t i = 0; i < v.size(); ++i)
      if (auto r = one(i, v[i]); !r) return std::unexpected(r.error());
  } else {
    return std::unexpected(invalid_type(v, std::string("struct ") + std::string(name)));
  }
  return out;
}

}  // namespace quodra::ui::json_read
