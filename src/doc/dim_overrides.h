// Dimension-style overrides: one service through which per-entity overrides, header
// variables and single settings reach a style, whatever spelling names them and
// whatever loose form (number, word, colour name) their values take.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/dim_style.h"
#include "doc/entity/annotation_kinds.h"

namespace quodra::doc {

/// Applies the overrides in key order: each key is mapped to its field
/// (dim_style_field_name), its value converted to the field's kind and range-checked.
/// An accepted key changes the style at once; the keys not applied (no such field,
/// "name", a value the field cannot take) are returned as spelt in the map, in order.
std::vector<std::string> apply_dim_style_overrides(DimStyle& style, const DimOverrides& overrides);

/// The value a field holds once the override is applied to the standard style: the name
/// is a field key or a dimension variable in any ASCII case, the value is converted and
/// range-checked as apply_dim_style_overrides does. None for an unknown name or a value
/// the style rejects.
std::optional<nlohmann::json> normalize_dim_override(std::string_view name, const nlohmann::json& value);

/// A copy of the style with the overrides applied; rejected keys are dropped.
DimStyle dim_style_with_overrides(const DimStyle& style, const DimOverrides& overrides);
inline DimStyle dim_style_with_overrides(const DimStyle& style, const std::optional<DimOverrides>& overrides) {
  return overrides ? dim_style_with_overrides(style, *overrides) : style;
}

}  // namespace quodra::doc
