/*
 * Computes the glyph pixel by pixel from the distance between the pixel's centre and the nearer of
 * two strokes, a ring and a slash. All measures scale with the size: at 20 the image is 18 pixels
 * square, with the centre at 9 and a radius of 6.
 */
#include "ui/look/diameter_glyph.h"

#include <algorithm>
#include <cmath>

namespace quodra::ui {

std::optional<CustomGlyph> rasterize_diameter_glyph(std::string_view text, double s) {
  if (text != "\xE2\x8C\x80" || !std::isfinite(s) || s < 1 || s > 1024) return std::nullopt;
  const int e = static_cast<int>(std::ceil(0.8 * s)) + 2;
  const double c = 0.4 * s + 1, r = 0.3 * s;
  // The slash from the lower left to the upper right of the ring.
  const double ax = c - r, ay = c + r, bx = c + r, by = c - r;
  // Half the stroke width, at least half a pixel, plus half a pixel so that coverage fades from 1
  // to 0 across the edge.
  const double half = std::max(0.05 * s, 1.0) / 2 + 0.5;
  CustomGlyph g;
  g.width = g.height = e;
  g.point_width = g.point_height = float(e);
  g.offset_y = float(-(0.8 * s) - 1);
  g.advance = float(0.85 * s + 2);
  g.image.resize(std::size_t(e) * std::size_t(e) * 4);
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  for (int row = 0; row < e; ++row) {
    for (int col = 0; col < e; ++col) {
      const double px = col + 0.5, py = row + 0.5;
      const double d1 = std::fabs(std::hypot(px - c, py - c) - r);
      // Clamping to the slash's ends keeps it from running on as an endless line.
      const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0);
      const double d2 = std::hypot(px - (ax + t * dx), py - (ay + t * dy));
      const double d = std::isnan(d2) ? d1 : std::min(d1, d2);
      const double coverage = std::clamp(half - d, 0.0, 1.0);
      const auto v = static_cast<std::uint8_t>(std::clamp<long>(std::lround(coverage * 255), 0, 255));
      std::fill_n(g.image.begin() + (std::ptrdiff_t(row) * e + col) * 4, 4, v);
    }
  }
  return g;
}

}  // namespace quodra::ui
