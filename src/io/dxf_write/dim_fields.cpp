// The values of dimension style fields as the DXF writer puts them in the header, the
// DIMSTYLE records and the style overrides of dimension entities.
#include "io/dxf_write/section_writers.h"

namespace quodra::io {

namespace {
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
  QUODRA_DIM_STYLE_FIELDS(QUODRA_DIM_GET)
#undef QUODRA_DIM_GET
  return std::nullopt;
}

}  // namespace quodra::io
