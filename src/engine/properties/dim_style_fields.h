// The dimension-style fields the properties palette can show, with their sections,
// labels and value types, and the choice lists and values those fields offer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_value.h"
#include "engine/properties/property_row.h"

namespace quodra::engine {

enum class DimFieldType : std::uint8_t {
  Distance, Number, Angle, Flag, OwnChoices, Precision, Color, TextStyle, Linetype, Lineweight, ArrowBlock,
  DecimalSeparator,
};

struct DimFieldOption {
  std::int64_t value;
  std::string_view label;
};

struct DimStyleField {
  DimFieldType type;
  std::string_view key;
  std::string_view section;
  std::string_view label;
  bool shown;
  std::span<const DimFieldOption> options;  // own choices only
};

/// The 67 fields in table order; sections are contiguous.
extern const std::array<DimStyleField, 67> DIM_STYLE_FIELDS;

/// The sections in palette order.
inline constexpr std::array<std::string_view, 6> kDimFieldSections = {
    "Lines & Arrows", "Text", "Fit", "Primary Units", "Alternate Units", "Tolerances"};

/// The first field whose key equals the text ignoring ASCII case.
const DimStyleField* dim_style_field_by_key(std::string_view key);

/// The row kind a field type gives.
RowKind dim_field_row_kind(DimFieldType type);

/// One row of a choice table whose values are texts.
struct TextChoice {
  std::string_view value;
  std::string_view label;
};
/// The arrowhead blocks by name (the empty name is the default closed filled arrow).
extern const std::array<TextChoice, 20> ARROWHEADS;
extern const std::array<std::uint16_t, 24> STANDARD_LINEWEIGHTS;

/// ASCII letters and digits of the text, lower-cased; everything else dropped.
std::string arrow_block_key(std::string_view text);

/// The values a field offers (empty when it offers none; text styles come from the
/// drawing, not from here).
std::vector<PropertyChoice> field_choices(const DimStyleField& field);

/// Appends one choice per row, in order, its value a JSON text or integer.
void choices_from_text_pairs(std::span<const TextChoice> rows, std::vector<PropertyChoice>& out);
void choices_from_int_pairs(std::span<const DimFieldOption> rows, std::vector<PropertyChoice>& out);
/// Appends one choice per lineweight, labelled in millimetres with two decimals.
void lineweight_choices(std::span<const std::uint16_t> lineweights, std::vector<PropertyChoice>& out);
/// Appends the choice of n decimals, labelled "0", "0.0", "0.00" ...
void precision_choice(std::uint8_t n, std::vector<PropertyChoice>& out);

/// The field's value in the JSON form of a dimension style, normalised for display and
/// comparison: colours as their display names, empty linetypes as "ByBlock", arrow
/// blocks as their canonical block names.
base::JsonValue style_field_value(const DimStyleField& field, const base::JsonValue& style);

}  // namespace quodra::engine
