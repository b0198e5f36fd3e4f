// The one procedure every row producer builds its rows with: the first object's value,
// compared with the others', "*VARIES*" at the first that differs. Private to the row
// producers: it brings in the JSON library.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

#include <nlohmann/json.hpp>

#include "engine/properties/property_row.h"

namespace quodra::engine::rows {

inline constexpr const char* kVaries = "*VARIES*";

struct RowSpec {
  std::string_view key;
  std::string_view label;
  RowKind kind = RowKind::Text;
  bool editable = true;
  bool quick = false;
  bool overridden = false;
  std::vector<PropertyChoice> options;
};

/// A real as a row value: null when not finite.
inline nlohmann::json real(double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); }

/// values_equal against one fixed first value, with that value's comparison text made
/// once: a row compares every object with the first.
class FirstValue {
 public:
  explicit FirstValue(const nlohmann::json& v) : v_(v), number_(v.is_number()) {
    if (number_) len_ = compare_text(v.get<double>(), text_);
  }
  bool same(const nlohmann::json& other) const {
    if (number_ && other.is_number()) {
      char t[40];
      std::size_t n = compare_text(other.get<double>(), t);
      return n == len_ && std::equal(t, t + n, text_);
    }
    return values_equal(base::JsonValue(v_), base::JsonValue(other));
  }

 private:
  // Scientific with 11 decimals; magnitudes below 1e-12 count as 0.
  static std::size_t compare_text(double d, char* out) {
    if (std::fabs(d) < 1e-12) d = 0.0;
    auto r = std::to_chars(out, out + 40, d, std::chars_format::scientific, 11);
    return static_cast<std::size_t>(r.ptr - out);
  }
  const nlohmann::json& v_;
  bool number_;
  char text_[40] = {};
  std::size_t len_ = 0;
};

/// The row for a first value and whether some object differs from it: a varying row
/// has a null value and shows "*VARIES*".
inline PropertyRow row_of(const UnitContext& units, RowSpec row_spec, base::JsonValue first, bool varies) {
  PropertyRow row;
  row.key = row_spec.key;
  row.label = row_spec.label;
  row.kind = row_spec.kind;
  row.editable = row_spec.editable;
  row.quick = row_spec.quick;
  row.overridden = row_spec.overridden;
  row.options = std::move(row_spec.options);
  if (varies) {
    row.varies = true;
    row.display = kVaries;
    return row;
  }
  row.display = display_value(units, row.kind, first, row.options);
  row.value = std::move(first);
  return row;
}

/// value_of(i) gives object i's value as JSON; n is at least one for a value.
template <class F>
PropertyRow row_from_values(const UnitContext& units, RowSpec row_spec, std::size_t n, F&& value_of) {
  base::JsonValue first(n == 0 ? nlohmann::json(nullptr) : nlohmann::json(value_of(std::size_t{0})));
  const FirstValue match(first.get());
  bool varies = false;
  for (std::size_t i = 1; i < n && !varies; ++i) varies = !match.same(nlohmann::json(value_of(i)));
  return row_of(units, std::move(row_spec), std::move(first), varies);
}

/// Choices whose value and label are both the name, one per record, in table order.
template <class R>
std::vector<PropertyChoice> name_choices(const R& records) {
  std::vector<PropertyChoice> out;
  for (const auto& r : records) out.push_back({r.name, base::JsonValue(nlohmann::json(r.name))});
  return out;
}

}  // namespace quodra::engine::rows
