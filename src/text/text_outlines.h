// The record every text layout produces (stroke paths, glyph fills, glyph placements and
// the advance) and the small operations that build and combine it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "geom/types.h"
#include "text/font_face.h"
#include "text/glyph_cache.h"

namespace quodra::text {

using Path = std::vector<geom::Vec2>;

/// One drawn outline glyph for output that embeds real fonts. A glyph point (u, v) in em
/// units lands at (x + a·u + c·v, y + b·u + d·v); `fill_index` points at the same glyph's
/// contours in the `fills` of the owning `TextOutlines`.
struct GlyphPlacement {
  FontData face_data;
  std::uint32_t face_index = 0;
  std::size_t fill_index = 0;
  double x = 0.0, y = 0.0;
  double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
  std::uint32_t character = 0;
  std::uint16_t glyph_id = 0;
};

/// One laid-out text. Strokes are open polylines (boxes repeat their first point), fills
/// are one entry of closed contours per outline glyph, and every placement's fill index
/// is valid. `advance` is the text width, never negative. `glyphs_left_out` counts the
/// glyphs that advance but are not drawn because the text reached its budget of outline
/// points (kTextPointBudget).
struct TextOutlines {
  std::vector<Path> strokes;
  std::vector<std::vector<Path>> fills;
  std::vector<GlyphPlacement> placements;
  double advance = 0.0;
  std::uint64_t glyphs_left_out = 0;
};

/// Which glyphs a layout gives contours. Drawing that fills a placed glyph from the glyph
/// caches never reads its contours, and building them (a copy of the glyph's outline per
/// character) is most of a long text's layout: with `Unplaced` a glyph that gets a
/// placement (with face data and a glyph id other than 0) keeps an empty fill entry, and
/// `placed_glyph_contours` gives its contours where they are needed after all.
enum class GlyphContours : std::uint8_t { All, Unplaced };

/// The horizontal extent of one drawn character, for underlines and overlines.
struct GlyphSpan {
  double x0 = 0.0;
  double x1 = 0.0;
  std::uint8_t underline = 0;
  std::uint8_t overline = 0;
};

/// (x0 + s·w·x + k·y′, y′) with y′ = y0 + s·y for every point.
Path transform_contour(const Path& contour, double x0, double y0, double scale, double width_factor, double slant);
std::vector<Path> transform_contours(const std::vector<Path>& contours, double x0, double y0, double scale,
                                     double width_factor, double slant);
/// The placement of an outline glyph drawn at (x, y); none for a missing glyph, a glyph id
/// past 65535 or an em size that is not positive and finite.
std::optional<GlyphPlacement> glyph_placement(const GlyphOutline& outline, std::uint32_t character, double x,
                                              double y, double scale, double width_factor, double slant);
/// The contours of a placed glyph where the placement puts them (empty when its face has
/// no such glyph outline).
std::vector<Path> placed_glyph_contours(const GlyphPlacement& placement);
/// Appends one fill entry (and its placement, whose fill index is set here).
void push_glyph_fill(TextOutlines& outlines, std::vector<Path> contours, std::optional<GlyphPlacement> placement);
/// Appends the other record's strokes, fills and placements (fill indices moved up) and
/// adds its glyphs left out; the advance is left to the caller.
void append_text_outlines(TextOutlines& outlines, const TextOutlines& other);
/// The same, taking the other record's parts over.
void append_text_outlines(TextOutlines& outlines, TextOutlines&& other);
/// Underline runs at −0.2·h, then overline runs at 1.2·h, over consecutive spans.
std::vector<Path> decoration_lines(const std::vector<GlyphSpan>& spans, double height);
/// Per box, the extents of its four corners rotated by angle and moved by offset.
std::vector<std::pair<geom::Vec2, geom::Vec2>> rotated_box_extents(const std::vector<std::array<geom::Vec2, 4>>& boxes,
                                                                   double angle, geom::Vec2 offset);

/// Height, width factor and slant after replacing values the layouts cannot use.
double normalized_height(double height);
double normalized_width_factor(double width_factor);
double normalized_slant(double oblique);

}  // namespace quodra::text
