// Building and combining `TextOutlines`: contour mapping, glyph placements, fills,
// decoration lines and rotated box extents.
#include "text/text_outlines.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "text/ft_face.h"

namespace quodra::text {

// Builds and joins the strokes, fills and glyph placements of a TextOutlines, and works out
// decoration lines and rotated extents. Heights, width factors and slants pass through normalizing
// functions that replace unusable values; a height that is zero, negative or not finite becomes 1.
// A placement names its fill by index, so adding a glyph sets that index and appending one outline
// to another shifts it by the fills already there.
double normalized_height(double height) { return height > 0.0 && std::isfinite(height) ? height : 1.0; }

// Negative factors pass, since only the magnitude is tested; values too close to zero would
// flatten the text and become 1.
double normalized_width_factor(double w) { return std::isfinite(w) && std::fabs(w) > 1e-6 ? w : 1.0; }

double normalized_slant(double oblique) {
  const double k = std::tan(oblique);
  // The tangent of an infinite angle is NaN, which the clamp would let through.
  if (std::isnan(k)) return 0.0;
  return std::clamp(k, -10.0, 10.0);
}

// Scales, then shears by the final y, so the slant is measured from y = 0 and not from y0. With y0
// = 2, s = 1 and k = 0.5, a point at height 4 lands at y = 6 and moves 3 to the right.
Path transform_contour(const Path& contour, double x0, double y0, double s, double w, double k) {
  Path out;
  out.reserve(contour.size());
  for (const geom::Vec2& p : contour) {
    const double y = y0 + s * p.y;
    out.push_back({x0 + s * w * p.x + k * y, y});
  }
  return out;
}

std::vector<Path> transform_contours(const std::vector<Path>& contours, double x0, double y0, double s, double w,
                                     double k) {
  std::vector<Path> out;
  out.reserve(contours.size());
  for (const Path& c : contours) out.push_back(transform_contour(c, x0, y0, s, w, k));
  return out;
}

// Describes the same mapping as transform_contour as a matrix on em units: a scale of 0.006 per
// outline unit gives an em of 6. The slant enters through c alone, so for equal results x has to
// include k * y already.
std::optional<GlyphPlacement> glyph_placement(const GlyphOutline& g, std::uint32_t character, double x, double y,
                                              double scale, double w, double k) {
  const double em = scale * 1000.0;
  // The glyph number has to fit the 16-bit field, and the em must be positive and finite;
  // otherwise the glyph gets no placement.
  if (g.glyph_id > 65535 || !g.has_glyph || !(em > 0.0 && std::isfinite(em))) return std::nullopt;
  GlyphPlacement p;
  p.face_data = thread_font_share(g.face);
  p.face_index = g.face_index;
  p.x = x;
  p.y = y;
  p.a = em * w;
  p.b = 0.0;
  p.c = em * k;
  p.d = em;
  p.character = character;
  p.glyph_id = static_cast<std::uint16_t>(g.glyph_id);
  return p;
}

std::vector<Path> placed_glyph_contours(const GlyphPlacement& g) {
  if (!g.face_data) return {};
  const GlyphOutlinePtr outline = glyph_outline(FontFace{g.face_data, g.face_index}, true, g.glyph_id);
  // The placement maps em units; outlines are kept at 1000 units per em.
  const double a = g.a / 1000.0, b = g.b / 1000.0, c = g.c / 1000.0, d = g.d / 1000.0;
  std::vector<Path> out;
  out.reserve(outline->contours.size());
  for (const Contour& contour : outline->contours) {
    Path& p = out.emplace_back();
    p.reserve(contour.size());
    for (const geom::Vec2& v : contour) p.push_back({g.x + a * v.x + c * v.y, g.y + b * v.x + d * v.y});
  }
  return out;
}

void push_glyph_fill(TextOutlines& outlines, std::vector<Path> contours, std::optional<GlyphPlacement> placement) {
  if (contours.empty() && !placement) return;
  if (placement) {
    // The index is read before the fill is added, so it names the fill pushed below. A placement
    // without contours still pushes an empty fill, which keeps the index valid.
    placement->fill_index = outlines.fills.size();
    outlines.placements.push_back(std::move(*placement));
  }
  outlines.fills.push_back(std::move(contours));
}

void append_text_outlines(TextOutlines& outlines, const TextOutlines& other) {
  // Taken before the fills are joined: with three fills present, an incoming index 0 becomes 3.
  // `advance` is not touched here and stays the caller's task.
  const std::size_t base = outlines.fills.size();
  for (GlyphPlacement p : other.placements) {
    p.fill_index += base;
    outlines.placements.push_back(std::move(p));
  }
  outlines.strokes.insert(outlines.strokes.end(), other.strokes.begin(), other.strokes.end());
  outlines.fills.insert(outlines.fills.end(), other.fills.begin(), other.fills.end());
  outlines.glyphs_left_out += other.glyphs_left_out;
}

void append_text_outlines(TextOutlines& outlines, TextOutlines&& other) {
  // With no fills present the incoming indices are already right, so the parts can be moved
  // without shifting.
  if (outlines.strokes.empty() && outlines.fills.empty() && outlines.placements.empty()) {
    // Most texts are one run appended to nothing: its parts are taken over whole.
    outlines.strokes = std::move(other.strokes);
    outlines.fills = std::move(other.fills);
    outlines.placements = std::move(other.placements);
    outlines.glyphs_left_out += other.glyphs_left_out;
    return;
  }
  const std::size_t base = outlines.fills.size();
  // Room to spare, as the array's own growth leaves it: a text of many runs appends
  // many times, and room for exactly this run moved every placement at every run.
  if (const std::size_t n = outlines.placements.size() + other.placements.size(); n > outlines.placements.capacity())
    outlines.placements.reserve(std::max(n, 2 * outlines.placements.capacity()));
  for (GlyphPlacement& p : other.placements) {
    p.fill_index += base;
    outlines.placements.push_back(std::move(p));
  }
  outlines.strokes.insert(outlines.strokes.end(), std::make_move_iterator(other.strokes.begin()),
                          std::make_move_iterator(other.strokes.end()));
  outlines.fills.insert(outlines.fills.end(), std::make_move_iterator(other.fills.begin()),
                        std::make_move_iterator(other.fills.end()));
  outlines.glyphs_left_out += other.glyphs_left_out;
}

// Joins neighbouring marked spans into one line each, all underlines first and then the overlines.
// The spans have to come in drawing order, as a line runs from the x0 of its first span to the x1
// of its last.
std::vector<Path> decoration_lines(const std::vector<GlyphSpan>& spans, double height) {
  std::vector<Path> out;
  for (int kind = 0; kind < 2; ++kind) {
    // At height 6 the underline lies at -1.2 and the overline at 7.2.
    const double y = kind == 0 ? -0.2 * height : 1.2 * height;
    std::size_t i = 0;
    while (i < spans.size()) {
      const bool on = kind == 0 ? spans[i].underline != 0 : spans[i].overline != 0;
      if (!on) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j + 1 < spans.size() && (kind == 0 ? spans[j + 1].underline != 0 : spans[j + 1].overline != 0)) ++j;
      out.push_back({{spans[i].x0, y}, {spans[j].x1, y}});
      i = j + 1;
    }
  }
  return out;
}

std::vector<std::pair<geom::Vec2, geom::Vec2>> rotated_box_extents(const std::vector<std::array<geom::Vec2, 4>>& boxes,
                                                                   double angle, geom::Vec2 offset) {
  std::vector<std::pair<geom::Vec2, geom::Vec2>> out;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  for (const auto& box : boxes) {
    geom::Extents e;
    // All four corners are needed, since after a turn any of them can be the outermost. A box from
    // (0, 0) to (4, 2) turned by 90 degrees covers x from -2 to 0 and y from 0 to 4; the offset is
    // added after the turn.
    for (const geom::Vec2& p : box) e.add(geom::Vec2{p.x * c - p.y * s, p.x * s + p.y * c} + offset);
    out.emplace_back(e.min, e.max);
  }
  return out;
}

}  // namespace quodra::text
