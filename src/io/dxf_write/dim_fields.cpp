// The values of dimension style fields as the DXF writer puts them in the header, the
// DIMSTYLE records and the style overrides of dimension entities.
#include "io/dxf_write/section_writers.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "io/dxf_write/entity_writer.h"

namespace quodra::io {

namespace {
// Converts dimension style fields for writing: dim_field_value reads one from a DimStyle by key,
// widening small integers through to_value, while dxf_field_value turns a JSON value into a DXF
// value according to the field's kind. Both return nullopt for what they can't express, so callers
// have to test the result.
DimFieldValue to_value(const std::string& v) { return v; }
DimFieldValue to_value(double v) { return v; }
DimFieldValue to_value(std::uint8_t v) { return std::int64_t(v); }
DimFieldValue to_value(std::int16_t v) { return std::int64_t(v); }
DimFieldValue to_value(bool v) { return v; }
DimFieldValue to_value(const doc::Color& v) { return v; }
}  // namespace

std::optional<DimFieldValue> dim_field_value(const doc::DimStyle& s, std::string_view key) {
#define QUODRA_DIM_GET(type, field, jkey, standard) \
  if (key == jkey) return to_value(s.field);
  // Expands to one key comparison per listed field. A field of a new type also needs a to_value
  // overload.
  QUODRA_DIM_STYLE_FIELDS(QUODRA_DIM_GET)
#undef QUODRA_DIM_GET
  return std::nullopt;
}

std::optional<DxfFieldValue> dxf_field_value(doc::DimFieldKind kind, const nlohmann::json& j,
                                             const DxfNameLookups& lookups) {
  auto handle = [&](const auto& lookup, bool blank_is_null) -> std::optional<DxfFieldValue> {
    if (!j.is_string()) return std::nullopt;
    const std::string& name = j.get_ref<const std::string&>();
    // A blank name is the standard arrowhead or linetype, written as the null handle so
    // that the override outlives a style that names another one.
    if (blank_is_null && base::trim_ascii(name).empty()) return DxfHandleText{"0"};
    // An unset lookup counts as a name that isn't found: the field has no value.
    std::optional<std::string> h = lookup ? lookup(name) : std::nullopt;
    if (!h) return std::nullopt;
    return DxfHandleText{std::move(*h)};
  };
  switch (kind) {
    case doc::DimFieldKind::Real:
    case doc::DimFieldKind::Angle: {
      if (!j.is_number()) return std::nullopt;
      const double v = j.get<double>();
      // Infinities and NaN have no usable form as a DXF number.
      if (!std::isfinite(v)) return std::nullopt;
      return kind == doc::DimFieldKind::Angle ? v * kRadPerDeg : v;
    }
    case doc::DimFieldKind::Int:
      // Has to come before the signed read: is_number_integer also accepts unsigned values, and
      // 2^63 would come out negative.
      if (j.is_number_unsigned() && j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
      // A number stored as floating point is refused even when whole, such as 3.0.
      if (!j.is_number_integer()) return std::nullopt;
      return j.get<std::int64_t>();
    case doc::DimFieldKind::Flag:
      // Only a JSON boolean will do; the numbers 0 and 1 are refused.
      if (!j.is_boolean()) return std::nullopt;
      return std::int64_t(j.get<bool>() ? 1 : 0);
    case doc::DimFieldKind::Text:
      if (!j.is_string()) return std::nullopt;
      return j.get<std::string>();
    case doc::DimFieldKind::Color: {
      auto c = doc::color_from_value(j);
      if (!c) return std::nullopt;
      return color_number(*c);
    }
    case doc::DimFieldKind::Separator:
      if (!j.is_string()) return std::nullopt;
      return separator_code(j.get_ref<const std::string&>());
    case doc::DimFieldKind::TextStyle:
      // Unlike the two kinds below, a blank name here goes to the lookup and never becomes the
      // null handle.
      return handle(lookups.text_style, false);
    case doc::DimFieldKind::ArrowBlock:
      return handle(lookups.block, true);
    case doc::DimFieldKind::Linetype:
      return handle(lookups.linetype, true);
  }
  return std::nullopt;
}

}  // namespace quodra::io
