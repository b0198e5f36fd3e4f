// Placement of single-line text: justification, aligned and fit text, mirroring, the text
// box, and moving laid-out outlines into the drawing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "geom/types.h"
#include "text/font_face.h"
#include "text/text_outlines.h"

namespace quodra::text {

/// What a single-line text entity gives for its layout.
struct TextParams {
  std::optional<geom::Vec2> align_point;
  geom::Vec2 insert;
  double height = 1.0;
  double rotation = 0.0;  // radians, counter-clockwise
  double width_factor = 1.0;
  double oblique = 0.0;   // radians
  std::uint8_t backwards = 0;
  std::uint8_t upside_down = 0;
  std::uint8_t valign = 0;  // 0 baseline, 1 bottom, 2 middle, 3 top
  std::uint8_t halign = 0;  // 0 left, 1 center, 2 right, 3 aligned, 4 middle, 5 fit
};

/// A text laid out in its own coordinates with what places it: a text point p goes to
/// base + R(rotation) · ((p + offset) ⊙ mirror).
struct TextLayout {
  TextOutlines outlines;
  geom::Vec2 base;
  geom::Vec2 offset;
  double rotation = 0.0;
  geom::Vec2 mirror{1.0, 1.0};
  double height = 1.0;
  double width_factor = 1.0;
  double descent = 0.0;
};

/// A text moved into the drawing, with the extents of its rotated box.
struct PlacedText {
  TextOutlines outlines;
  double advance = 0.0;
  geom::Extents extents;
};

/// Lays the text out and computes its placement; without `with_outlines` only the width
/// is measured (middle alignment always builds outlines).
TextLayout layout_text_outlines(const std::optional<FontFace>& face, std::string_view text, const TextParams& params,
                                bool with_outlines);
/// The text in drawing coordinates with its box.
PlacedText text_outlines_with_box(const std::optional<FontFace>& face, std::string_view text,
                                  const TextParams& params);
/// Moves every point by offset, rotates it about the origin by angle, then moves it by
/// origin; placement matrices are rotated only.
void place_text_outlines(TextOutlines& outlines, geom::Vec2 offset, geom::Vec2 origin, double angle);
/// Maps a text point with a layout's placement.
geom::Vec2 place_point(const TextLayout& layout, geom::Vec2 p);

}  // namespace quodra::text
