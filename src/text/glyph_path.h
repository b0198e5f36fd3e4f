// A glyph's outline as drawing commands with its curves, for outputs that draw curves
// themselves (vector files, a rasteriser's coverage masks).
#pragma once

#include <cstdint>
#include <vector>

#include "geom/types.h"
#include "text/font_face.h"

namespace quodra::text {

/// Drawing commands in units of 1000 per em, y up. `ops` holds 'M' (one point), 'L'
/// (one), 'Q' (control and end) and 'C' (two controls and end) in order; every contour
/// starts with 'M' and is closed by the reader. Empty when the face cannot be opened, the
/// glyph has no outline or its outline passes the point bound.
struct GlyphPath {
  std::vector<char> ops;
  std::vector<geom::Vec2> points;
  bool empty() const { return ops.empty(); }
};

/// Outline points a glyph path may hold; a glyph with more gives an empty path.
inline constexpr std::size_t kMaxGlyphPathPoints = 65536;

/// The glyph's outline (by glyph id) in the face.
GlyphPath glyph_path(const FontFace& face, std::uint32_t glyph_id);

}  // namespace quodra::text
