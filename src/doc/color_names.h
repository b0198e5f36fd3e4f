// The colour vocabulary: colour texts read and shown, the ACI palette, nearest ACI
// entries, resolution to RGB, JSON forms of colours, and lineweight and transparency
// display texts.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/aci_palette.h"
#include "doc/properties.h"

namespace quodra::doc {

namespace detail {
constexpr std::array<Rgb, 256> aci_palette_of(const std::array<base::AciRgb, 256>& table) {
  std::array<Rgb, 256> p{};
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = {table[i].r, table[i].g, table[i].b};
  return p;
}
}  // namespace detail

/// The 256 entries of the indexed colour table, indexed by ACI number: constant data,
/// so it is read without locks and never built at run time.
inline constexpr std::array<Rgb, 256> ACI_PALETTE = detail::aci_palette_of(base::ACI_TABLE);

/// A colour typed by a user or passed by a call: a name ("red", "ByLayer" ...),
/// "color N", an ACI number (0 ByBlock, 256 ByLayer), "#rrggbb" or "r,g,b".
std::optional<Color> parse_color(std::string_view text);
/// Six hexadecimal digits after an optional '#', white space around allowed.
std::optional<Rgb> parse_hex_rgb(std::string_view text);
/// "ByLayer", "Red", "Color 8", "255,128,0" ...
std::string color_display_name(const Color& c);
/// A displayable RGB; ByLayer and ByBlock resolve one step through the given colours
/// and fall back to entry 7.
Rgb color_to_rgb(const Color& c, const Color& layer_color, const Color& block_color);
/// The nearest entry 1-255 (first wins on ties).
std::uint8_t nearest_aci(Rgb rgb);
/// 256 for ByLayer, 0 for ByBlock, otherwise 1-255.
std::uint16_t color_to_aci(const Color& c);

/// "#rrggbb" (lower case) or null.
nlohmann::json rgb_to_json(const std::optional<Rgb>& rgb);
/// {"kind": "byLayer" | "byBlock" | "index" | "true", "value": ...}.
nlohmann::json color_to_json(const Color& c);

// The readers of colours from JSON values, whose messages name the offending value
// ("invalid type: floating point `7.0`, expected u8", "missing field `kind`", …).
/// The keyed form {"kind", "value"} (the kind a name or a map of that one name to null;
/// other keys skipped), or the
/// positional form [kind, value] through color_from_json_sequence.
std::expected<Color, std::string> color_from_value(const nlohmann::json& v);
/// The positional form [kind, value].
std::expected<Color, std::string> color_from_json_sequence(const nlohmann::json& v);
/// An array of exactly three bytes: red, green, blue.
std::expected<Rgb, std::string> rgb_from_value(const nlohmann::json& v);
/// The elements of an array read as red, green and blue; exactly three bytes.
std::expected<Rgb, std::string> rgb_from_json_array(const nlohmann::json& array);
/// A plot style's colour: null (none), "#rrggbb" text (leading '#' and white space
/// aside) or [r, g, b].
std::expected<std::optional<Rgb>, std::string> plot_color_from_value(const nlohmann::json& v);

/// "ByLayer", "ByBlock", "Default" or the width in mm with two decimals and " mm".
std::string lineweight_display_name(const Lineweight& lw);
/// "ByLayer", "ByBlock" or the value in decimal.
std::string transparency_display_name(const Transparency& t);

}  // namespace quodra::doc
