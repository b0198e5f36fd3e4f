// Whether a row shows "*VARIES*": one test per row, each given the objects after the
// first and the first object's value, and the per-dimension values the dimension rows
// are built from.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/json_value.h"
#include "doc/drawing.h"
#include "doc/entity/entity.h"

namespace quodra::engine {

/// The point a text's Position rows show: the insertion point for left-baseline,
/// aligned and fit texts, otherwise the alignment point when there is one.
doc::Vec3 text_position_point(const doc::Text& text);
/// "TL" … "BR" for attachments 1 to 9; any other attachment gives "TL".
std::string_view mtext_attachment_code(std::uint8_t attach);
/// "None", "Dynamic" or "Static (n)", a count of 0 shown as 1.
std::string mtext_columns_text(const doc::MText& text);

// Each test is true as soon as one object's row value differs from the reference
// (values_equal), false when all agree or there are none.
bool color_differs(std::span<const doc::Entity* const> rest, const base::JsonValue& reference);
bool layer_differs(std::span<const doc::Entity* const> rest, const base::JsonValue& reference);
bool linetype_differs(std::span<const doc::Entity* const> rest, const base::JsonValue& reference);
bool lineweight_differs(std::span<const doc::Entity* const> rest, const base::JsonValue& reference);
bool text_contents_differs(std::span<const doc::Text* const> rest, const base::JsonValue& reference);
bool text_style_differs(std::span<const doc::Text* const> rest, const base::JsonValue& reference);
bool text_justify_differs(std::span<const doc::Text* const> rest, const base::JsonValue& reference);
bool text_position_x_differs(std::span<const doc::Text* const> rest, const base::JsonValue& reference);
bool text_position_y_differs(std::span<const doc::Text* const> rest, const base::JsonValue& reference);
bool mtext_contents_differs(std::span<const doc::MText* const> rest, const base::JsonValue& reference);
bool mtext_style_differs(std::span<const doc::MText* const> rest, const base::JsonValue& reference);
bool mtext_attachment_differs(std::span<const doc::MText* const> rest, const base::JsonValue& reference);
bool mtext_columns_differs(std::span<const doc::MText* const> rest, const base::JsonValue& reference);
bool dim_style_differs(std::span<const doc::Dimension* const> rest, const base::JsonValue& reference);
bool text_override_differs(std::span<const doc::Dimension* const> rest, const base::JsonValue& reference);
bool json_values_differ(std::span<const base::JsonValue> rest, const base::JsonValue& reference);

/// Where a dimension's text sits and what it measures (radians for the angular kinds).
struct DimensionDisplay {
  double text_x = 0.0;
  double text_y = 0.0;
  double measurement = 0.0;
};

/// Per dimension: its style found by name (ASCII case folded, first in table order) or
/// the built-in default, with the dimension's own overrides applied.
std::vector<doc::DimStyle> effective_dim_styles(std::span<const doc::Dimension* const> dims,
                                                std::span<const doc::DimStyle> dim_styles);
/// Per style: the name and height of its text style when that height is fixed (positive
/// and finite); none when the style is missing or its height is not fixed.
std::vector<std::optional<std::pair<std::string, double>>> dim_style_text_heights(
    std::span<const doc::DimStyle> styles, std::span<const doc::TextStyle> text_styles);
/// Per dimension: the measured value (degrees for the angular kinds, null when not
/// finite) and its text under the effective style.
std::vector<std::pair<base::JsonValue, std::string>> dimension_measurements(std::span<const doc::Dimension* const> dims,
                                                                            std::span<const DimensionDisplay> displays,
                                                                            std::span<const doc::DimStyle> styles);
/// The X values and the Y values of the text positions, null where not finite.
std::pair<std::vector<base::JsonValue>, std::vector<base::JsonValue>> dimension_text_positions(
    std::span<const DimensionDisplay> displays);
/// A (before, after) pair of texts as two JSON texts.
std::pair<base::JsonValue, base::JsonValue> text_pair_to_json(std::pair<std::string, std::string> pair);

}  // namespace quodra::engine
