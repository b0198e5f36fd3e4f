// Dimension styles: the 71 settings that decide how dimensions, leaders and tolerance
// frames look, the built-in "Standard" and "ISO-25" styles and the structured form.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "doc/properties.h"

namespace quodra::doc {

// The fields in declared order (the order of the structured form), with their JSON key
// and their "Standard" value: X(type, field, "jsonKey", standard value).
#define QUODRA_DIM_STYLE_FIELDS(X)                                              \
  X(Text, name, "name", "Standard")                                             \
  X(Real, scale, "scale", 1.0)                                                  \
  X(Real, arrow_size, "arrowSize", 0.18)                                        \
  X(Real, ext_offset, "extOffset", 0.0625)                                      \
  X(Real, ext_extend, "extExtend", 0.18)                                        \
  X(Real, text_height, "textHeight", 0.18)                                      \
  X(Real, text_gap, "textGap", 0.09)                                            \
  X(U8, decimals, "decimals", 4)                                                \
  X(U8, angular_decimals, "angularDecimals", 0)                                 \
  X(Real, linear_factor, "linearFactor", 1.0)                                   \
  X(U8, text_above, "textAbove", 0)                                             \
  X(Bool, text_inside_horizontal, "textInsideHorizontal", true)                 \
  X(Bool, text_outside_horizontal, "textOutsideHorizontal", true)               \
  X(Text, arrow_block, "arrowBlock", "")                                        \
  X(Real, tick_size, "tickSize", 0.0)                                           \
  X(Col, dim_line_color, "dimLineColor", Color::by_block())                     \
  X(Col, ext_line_color, "extLineColor", Color::by_block())                     \
  X(Col, text_color, "textColor", Color::by_block())                            \
  X(U8, text_fill, "textFill", 0)                                               \
  X(Col, text_fill_color, "textFillColor", Color::by_block())                   \
  X(Text, text_style, "textStyle", "Standard")                                  \
  X(Text, post, "post", "")                                                     \
  X(Real, center_mark, "centerMark", 0.09)                                      \
  X(U8, zero_suppression, "zeroSuppression", 0)                                 \
  X(U8, linear_unit, "linearUnit", 2)                                           \
  X(Bool, tolerance, "tolerance", false)                                        \
  X(Real, tol_plus, "tolPlus", 0.0)                                             \
  X(Real, tol_minus, "tolMinus", 0.0)                                           \
  X(Real, baseline_spacing, "baselineSpacing", 0.38)                            \
  X(Bool, annotative, "annotative", false)                                      \
  X(Text, arrow_block1, "arrowBlock1", "")                                      \
  X(Text, arrow_block2, "arrowBlock2", "")                                      \
  X(Real, dim_line_extend, "dimLineExtend", 0.0)                                \
  X(U8, text_just, "textJust", 0)                                               \
  X(Real, round, "round", 0.0)                                                  \
  X(Text, decimal_separator, "decimalSeparator", ".")                           \
  X(U8, fraction_format, "fractionFormat", 0)                                   \
  X(Bool, limits, "limits", false)                                              \
  X(U8, tol_decimals, "tolDecimals", 4)                                         \
  X(Real, tol_scale, "tolScale", 1.0)                                           \
  X(U8, tol_zero_suppression, "tolZeroSuppression", 0)                          \
  X(Bool, alt, "alt", false)                                                    \
  X(Real, alt_factor, "altFactor", 25.4)                                        \
  X(U8, alt_decimals, "altDecimals", 2)                                         \
  X(Text, alt_post, "altPost", "")                                              \
  X(Real, alt_round, "altRound", 0.0)                                           \
  X(U8, alt_unit, "altUnit", 2)                                                 \
  X(U8, alt_zero_suppression, "altZeroSuppression", 0)                          \
  X(U8, angular_unit, "angularUnit", 0)                                         \
  X(Bool, suppress_ext1, "suppressExt1", false)                                 \
  X(Bool, suppress_ext2, "suppressExt2", false)                                 \
  X(Bool, suppress_dim1, "suppressDim1", false)                                 \
  X(Bool, suppress_dim2, "suppressDim2", false)                                 \
  X(U8, fit, "fit", 3)                                                          \
  X(Bool, text_inside, "textInside", false)                                     \
  X(Bool, suppress_outside_arrows, "suppressOutsideArrows", false)              \
  X(Bool, force_line_inside, "forceLineInside", false)                          \
  X(U8, text_move, "textMove", 0)                                               \
  X(Real, text_vertical_pos, "textVerticalPos", 0.0)                            \
  X(U8, tol_just, "tolJust", 1)                                                 \
  X(U8, angular_zero_suppression, "angularZeroSuppression", 0)                  \
  X(U8, arc_symbol, "arcSymbol", 0)                                             \
  X(Text, leader_arrow_block, "leaderArrowBlock", "")                           \
  X(Text, dim_linetype, "dimLinetype", "")                                      \
  X(Text, ext_linetype1, "extLinetype1", "")                                    \
  X(Text, ext_linetype2, "extLinetype2", "")                                    \
  X(I16, dim_lineweight, "dimLineweight", -2)                                   \
  X(I16, ext_lineweight, "extLineweight", -2)                                   \
  X(Bool, fixed_ext, "fixedExt", false)                                         \
  X(Real, fixed_ext_length, "fixedExtLength", 1.0)                              \
  X(Real, jog_angle, "jogAngle", 45.0)

namespace dim_style_types {
using Text = std::string;
using Real = double;
using U8 = std::uint8_t;
using Bool = bool;
using Col = Color;
using I16 = std::int16_t;
}  // namespace dim_style_types

/// A plain owned value; no field is optional. Defaults are the "Standard" style.
/// Lineweights are coded -1 ByLayer, -2 ByBlock, -3 Default, else mm/100.
struct DimStyle {
#define QUODRA_DIM_FIELD(type, field, key, standard) dim_style_types::type field = standard;
  QUODRA_DIM_STYLE_FIELDS(QUODRA_DIM_FIELD)
#undef QUODRA_DIM_FIELD
  friend bool operator==(const DimStyle& a, const DimStyle& b);
};

/// Every field equal: reals exactly (a NaN equals nothing), colours, flags, block,
/// linetype and style names byte for byte. A style's own == is this.
inline bool dimstyle_eq(const DimStyle& a, const DimStyle& b) {
#define QUODRA_DIM_FIELD_EQ(type, field, key, standard) &&a.field == b.field
  return true QUODRA_DIM_STYLE_FIELDS(QUODRA_DIM_FIELD_EQ);
#undef QUODRA_DIM_FIELD_EQ
}
inline bool operator==(const DimStyle& a, const DimStyle& b) { return dimstyle_eq(a, b); }

inline constexpr std::size_t kDimStyleFieldCount = 71;

/// "Standard", the style of every new drawing and the fallback of every look-up.
DimStyle standard_dim_style();
/// "ISO-25": "Standard" with the metric sizes and placement.
DimStyle metric_dim_style();
inline DimStyle clone_dim_style(const DimStyle& s) { return s; }

/// The JSON key of each field, in declared order.
std::string_view dim_style_field_key_at(std::size_t index);
/// The index of a field by its exact key; none for any other key (which is ignored).
std::optional<std::size_t> dim_style_field_key(std::string_view key);
/// The field key of a dimension variable ("DIMTXT" → "textHeight") or of a field key,
/// compared ignoring ASCII case; none for any other text.
std::optional<std::string_view> dim_style_field_name(std::string_view name);
/// The dimension variable of a field key ("textHeight" → "DIMTXT"); none for "name",
/// "annotative" and unknown keys.
std::optional<std::string_view> dim_variable_of_field(std::string_view key);
/// A dimension variable with the style field it stands for, its DXF group code (in
/// DIMSTYLE records, the header and the overrides of dimensions) and what its value is.
/// What a dimension variable holds. Angle: degrees in the style, radians in files;
/// Separator: one character, its code in files; TextStyle, ArrowBlock and Linetype: the
/// name of a record, compared ignoring case.
enum class DimFieldKind : std::uint8_t { Real, Int, Flag, Text, Color, Separator, TextStyle, ArrowBlock, Linetype, Angle };
struct DimVariable {
  std::string_view field;     ///< "textHeight"
  std::string_view variable;  ///< "DIMTXT"
  int code;
  DimFieldKind kind;
};
/// The 69 dimension variables in header order (DIMSCALE, DIMASZ, … DIMJOGANG); every
/// field but "name" and "annotative" has one.
extern const std::array<DimVariable, 69> DIM_STYLE_VARS;
/// The entry of an upper-case dimension variable name; none for any other name.
const DimVariable* find_dim_variable(std::string_view variable);
/// The dimension variable that stands for a style field key ("textHeight" → DIMTXT), or null.
const DimVariable* find_dim_variable_of_field(std::string_view key);
/// The structured form: one member per field, in declared order; non-finite reals null.
nlohmann::json dim_style_to_value(const DimStyle& s);
/// One member of the structured form by its key (null for an unknown key).
nlohmann::json dim_style_field_value(const DimStyle& s, std::string_view key);
/// Sets one field from its structured form; a value of the wrong kind, or an unknown
/// key, fails and leaves the style as it was.
std::expected<void, std::string> set_dim_style_field(DimStyle& s, std::string_view key, const nlohmann::json& v);
/// Reads the structured form; missing fields take their "Standard" values, unknown keys
/// are ignored, a value of the wrong kind fails the read.
std::expected<DimStyle, std::string> dim_style_from_value(const nlohmann::json& v);

}  // namespace quodra::doc
