// Multiline text as the renderers draw it: glyph outlines and stroke paths of every run,
// stacked fractions, underlines and overlines in drawing coordinates, grouped by colour.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geom/types.h"
#include "text/mtext_codes.h"
#include "text/mtext_layout.h"
#include "text/text_outlines.h"

namespace quodra::text {

/// Consecutive runs of one colour, in drawing order.
struct ColourGroup {
  TextOutlines outlines;
  MTextColour colour;
};

struct MTextOutlines {
  /// Every group's strokes, then the contours of its fills, group after group (laid out
  /// with `GlyphContours::Unplaced`, without the placed glyphs' contours).
  std::vector<Path> paths;
  std::vector<ColourGroup> groups;
  std::vector<std::pair<geom::Vec2, geom::Vec2>> column_extents;
  std::vector<std::string> line_texts;
  geom::Extents extents;
};

/// Lays out and draws the contents. Never fails.
MTextOutlines layout_mtext_outlines(std::string_view contents, const MTextLayoutInput& input,
                                    GlyphContours contours = GlyphContours::All);

}  // namespace quodra::text
