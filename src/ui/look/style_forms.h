// The JSON forms in which the interface's dialogs hold style records: colours, dimension
// styles, text styles and page setups, and the names of the plot styles' line ends, joins
// and fills. The compact texts keep the records' field order with no blanks, so equal
// records give byte-identical texts (what a preview's cache key needs); the object forms
// are read by key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"

namespace quodra::doc {
struct Color;
struct DimStyle;
struct TextStyle;
struct PlotStyle;
enum class EndStyle : std::uint8_t;
enum class JoinStyle : std::uint8_t;
enum class FillStyle : std::uint8_t;
}  // namespace quodra::doc

namespace quodra::ui {

/// {"kind": "byLayer" | "byBlock"} or with "value": the index, or [r, g, b].
base::JsonValue color_to_json_value(const doc::Color& c);

/// Appends the style's 71 fields in field order as compact JSON; non-finite reals null.
std::expected<void, std::string> dim_style_to_json_text(const doc::DimStyle& style, std::string& out);
/// Appends "[style,style,…]" ("[]" for none).
std::expected<void, std::string> text_styles_to_json_text(std::span<const doc::TextStyle> styles, std::string& out);

std::string end_style_json_name(doc::EndStyle v);
std::string join_style_json_name(doc::JoinStyle v);
std::string fill_style_json_name(doc::FillStyle v);

enum class ColorKind : std::uint8_t { ByLayer, ByBlock, Index, True };
/// "byLayer", "byBlock", "index" or "true"; anything else is an unknown variant.
std::expected<ColorKind, std::string> color_kind_from_name(std::string_view name);
/// The colour of a kind from its content: null for ByLayer and ByBlock, a byte for an
/// index, an array of three bytes for a true colour.
std::expected<doc::Color, std::string> color_value_for_kind(ColorKind kind, const nlohmann::json& content);
/// The keyed form, keys in any order; other keys are skipped.
std::expected<doc::Color, std::string> color_from_json_object(const nlohmann::json& object);
/// The positional form [kind, content].
std::expected<doc::Color, std::string> color_from_json_pair(const nlohmann::json& array);

/// The position 0 to 70 of a dimension style field by its key; 71 for any other key.
std::size_t dim_style_key_index(std::string_view key);

/// A page setup's flags read from its object form: plotting with plot styles unless the
/// key holds false; scaling lineweights only when it holds true.
bool setup_plots_with_plot_styles(const nlohmann::json& setup);
bool setup_scales_lineweights(const nlohmann::json& setup);

/// Whether the styles do not all share a linetype (names compared ignoring ASCII case;
/// none and a name differ), or a description (byte for byte). None or one never differs.
bool plot_styles_differ_in_linetype(std::span<const doc::PlotStyle> styles);
bool plot_styles_differ_in_description(std::span<const doc::PlotStyle> styles);

}  // namespace quodra::ui
