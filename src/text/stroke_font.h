// The built-in single-stroke font ("Vantel Stroke"): its names, glyph table and stroke
// encoding, advances, and the box drawn for characters no font can draw.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geom/types.h"
#include "text/text_outlines.h"

namespace quodra::text {

/// True for "vantel stroke" or "quodra stroke" (trimmed, ASCII case ignored).
bool is_stroke_font_name(std::string_view name);
/// The name without a ".ttf", ".otf", ".ttc" or ".otc" ending (ASCII case ignored).
std::optional<std::string> strip_font_file_extension(std::string_view name);
/// The font name shown to users ("Quodra Stroke" for the stroke font, "Arial" for arial.ttf).
std::string font_display_name(std::string_view name);
/// The font name the in-place editor shows for a style's font (SHX fonts show their
/// substitute).
std::string style_font_display_name(std::string_view name);

/// A glyph of the table: its advance in grid units and its stroke text.
struct StrokeGlyph {
  double advance = 0.0;
  std::string_view strokes;
};
std::optional<StrokeGlyph> stroke_glyph(char32_t c);

/// Appends one path per stroke: grid (px, py) goes to
/// (x0 + px·unit·w + shear·py·unit, py·unit); a one-point stroke becomes a short dash.
void stroke_glyph_paths(std::vector<Path>& out, std::string_view strokes, double x0, double unit,
                        double width_factor, double shear);
/// The pen advance of one character in stroke-font text.
double stroke_char_advance(char32_t c, double height, double width_factor);
/// True when the character is drawn from a fallback face (and so leaves no letter gap).
bool uses_fallback_face(char32_t c);
/// Appends the closed box drawn for a character no font has.
void missing_glyph_box(std::vector<Path>& out, double x, double height, double cell);

/// Grid units between two glyphs.
inline constexpr double kStrokeLetterGap = 1.6;
/// The trailing letter gap as a fraction of the height: 1.6 / 6.
inline constexpr double kStrokeGapRatio = 0.26666666666666666;

}  // namespace quodra::text
