// The dimension record's helpers: pushing lines by class, cuts, arrowheads, text size,
// extension lines and clipped dimension-line pieces.
#include "render/dim/dim_graphics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/mtext_outlines.h"
#include "text/text_shown.h"

namespace quodra::render {

using geom::Vec2;

namespace {

bool contains(const std::vector<std::size_t>& list, std::size_t i) {
  return std::find(list.begin(), list.end(), i) != list.end();
}

}  // namespace

void push_dim_polyline(DimGraphics& g, std::vector<Vec2> points) {
  // Fewer than two points draw nothing, so they are dropped here, which keeps the minimum length
  // of a stored polyline. The points and their kind are pushed together so that both vectors stay
  // the same size.
  if (points.size() < 2) return;
  g.polylines.push_back(std::move(points));
  g.polyline_kinds.push_back(0);
}

void push_ext_polyline(DimGraphics& g, std::vector<Vec2> points) {
  if (points.size() < 2) return;
  g.polylines.push_back(std::move(points));
  g.polyline_kinds.push_back(1);
}

void push_ext_polyline_opt(DimGraphics& g, std::optional<std::vector<Vec2>> points, bool second) {
  // This repeats the length check of push_ext_polyline because the index is recorded before the
  // push. Without it, a rejected line would leave an index that names no polyline, or later a
  // wrong one.
  if (!points || points->size() < 2) return;
  if (second) g.second_ext_lines.push_back(g.polylines.size());
  push_ext_polyline(g, std::move(*points));
}

void push_after_text_polyline(DimGraphics& g, std::vector<Vec2> points) {
  if (points.size() < 2) return;
  // The size before the push is the index the new polyline will get, so this line has to come
  // first.
  g.after_text.push_back(g.polylines.size());
  push_dim_polyline(g, std::move(points));
}

void append_polyline_segment(std::vector<std::vector<Vec2>>& lines, Vec2 a, Vec2 b) {
  // Written as a negated comparison so that a NaN length is rejected as well.
  if (!(geom::length(b - a) > 1e-12)) return;
  // The comparison is exact on purpose: consecutive segments of one polyline hand over the very
  // same point, while a segment that starts after a gap differs and opens a new polyline.
  if (!lines.empty() && !lines.back().empty() && lines.back().back().x == a.x && lines.back().back().y == a.y) {
    lines.back().push_back(b);
    return;
  }
  lines.push_back({a, b});
}

void cut_graphics_at_point(DimGraphics& g, Vec2 centre, double radius, int mode) {
  // A radius of zero or less, or a non-finite circle, leaves the record untouched.
  if (!(radius > 0) || !std::isfinite(radius) || !geom::is_finite(centre)) return;
  // The copy carries over fills, texts and measurements. The polylines and the two index lists are
  // rebuilt, because splitting or dropping a line shifts the index of those after it.
  DimGraphics out = g;
  out.polylines.clear();
  out.polyline_kinds.clear();
  out.after_text.clear();
  out.second_ext_lines.clear();
  const double r2 = radius * radius;
  for (std::size_t i = 0; i < g.polylines.size(); ++i) {
    const std::uint8_t kind = g.polyline_kinds[i];
    const bool after = contains(g.after_text, i), second = contains(g.second_ext_lines, i);
    std::vector<std::vector<Vec2>> pieces;
    const bool selected = mode == 2 || (mode == 0 && kind == 0) || (mode == 1 && kind == 1);
    if (!selected) {
      pieces.push_back(g.polylines[i]);
    } else {
      const auto& pl = g.polylines[i];
      for (std::size_t k = 1; k < pl.size(); ++k) {
        const Vec2 p0 = pl[k - 1], p1 = pl[k], d = p1 - p0;
        const double dd = geom::dot(d, d);
        // Leaves before the divisions by dd below; a segment this short is then dropped by the
        // append.
        if (dd < 1e-24) {
          append_polyline_segment(pieces, p0, p1);
          continue;
        }
        // Solves |f + d·s|² = r² for s, the fraction along the segment. From (0,0) to (10,0) with
        // centre (5,0) and radius 1, dd is 100, b is -100 and disc is 400, so s1 = 0.4 and s2 =
        // 0.6: the pieces end at x = 4 and resume at x = 6.
        const Vec2 f = p0 - centre;
        const double b = 2 * geom::dot(d, f);
        const double disc = b * b - 4 * dd * (geom::dot(f, f) - r2);
        // No crossing, or only a tangent touch, keeps the segment whole.
        if (!(disc > 0)) {
          append_polyline_segment(pieces, p0, p1);
          continue;
        }
        const double s1 = (-b - std::sqrt(disc)) / (2 * dd), s2 = (-b + std::sqrt(disc)) / (2 * dd);
        if (s2 <= 0 || s1 >= 1) {
          append_polyline_segment(pieces, p0, p1);
          continue;
        }
        // A segment wholly inside the circle has s1 <= 0 and s2 >= 1, so neither piece is added
        // and it disappears.
        if (s1 > 0) append_polyline_segment(pieces, p0, p0 + d * s1);
        if (s2 < 1) append_polyline_segment(pieces, p0 + d * s2, p1);
      }
    }
    for (auto& piece : pieces) {
      if (piece.size() < 2) continue;
      const std::size_t at = out.polylines.size();
      if (after) out.after_text.push_back(at);
      if (second) out.second_ext_lines.push_back(at);
      out.polylines.push_back(std::move(piece));
      out.polyline_kinds.push_back(kind);
    }
  }
  g = std::move(out);
}

double add_arrowhead(const DimMetrics& m, DimGraphics& g, ArrowKind kind, Vec2 tip, Vec2 dir) {
  if (m.ticks) {
    // Opposite directions are folded onto one, so that the ticks at both ends of a line slant the
    // same way.
    if (dir.x < -1e-12 || (std::abs(dir.x) <= 1e-12 && dir.y < 0)) dir = -dir;
    // This is dir turned 45° counter-clockwise and √2 times as long: (1,0) gives (1,1). After
    // normalising, the tick reaches tick_size to each side of the tip.
    Vec2 w{dir.x - dir.y, dir.x + dir.y};
    const double len = geom::length(w);
    w = len > 1e-9 ? w / len : Vec2{};
    push_dim_polyline(g, {tip - w * m.tick_size, tip + w * m.tick_size});
    return 0.0;
  }
  ArrowGeometry a = arrowhead_geometry(kind, tip, dir, m.arrow_size);
  for (auto& s : a.strokes) push_dim_polyline(g, std::move(s));
  // The triangles come as a flat point list, three per triangle; an incomplete group at the end is
  // ignored.
  for (std::size_t i = 0; i + 2 < a.fill_triangles.size(); i += 3)
    g.fills.push_back({a.fill_triangles[i], a.fill_triangles[i + 1], a.fill_triangles[i + 2]});
  switch (kind) {
    case ArrowKind::ClosedBlank:
    case ArrowKind::DatumBlank: return m.arrow_size;
    case ArrowKind::DotBlank:
    case ArrowKind::BoxBlank: return m.arrow_size * 0.25;
    case ArrowKind::Origin:
    case ArrowKind::Origin2: return m.arrow_size * 0.5;
    default: return 0.0;
  }
}

bool arrows_need_no_room(const DimMetrics& m) {
  auto free = [](ArrowKind k) {
    return k == ArrowKind::Oblique || k == ArrowKind::ArchTick || k == ArrowKind::Integral || k == ArrowKind::None;
  };
  // One end that needs room is enough to make this false, unless ticks replace the arrowheads.
  return m.ticks || (free(m.arrow1) && free(m.arrow2));
}

std::pair<double, double> measure_dim_text(const DimMetrics& m, std::string_view text) {
  if (text.empty()) return {0.0, 0.0};
  text::MTextLayoutInput in;
  in.height = m.text_height;
  in.attach = 5;
  in.font = m.font;
  in.width_factor = m.width_factor;
  const text::MTextOutlines o = text::layout_mtext_outlines(text::text_shown(text).text, in);
  if (o.extents.is_empty()) return {0.0, 0.0};
  auto span = [](double hi, double lo) {
    const double d = hi - lo;
    // An overflowing difference becomes the largest finite double, so callers get a finite size.
    return std::isfinite(d) ? d : std::numeric_limits<double>::max();
  };
  // The layout places the text by a box centred on its middle: a stacked part drawn past
  // its line (the lower limit of a limits text) widens that box on both sides, so that the
  // gap the box keeps from the dimension line holds for what is drawn.
  double half = std::max(std::abs(o.extents.max.y), std::abs(o.extents.min.y));
  for (const text::Path& p : o.paths)
    for (const geom::Vec2& q : p)
      if (std::isfinite(q.y)) half = std::max(half, std::abs(q.y));
  // The height is symmetric about the middle: ink from -1.2 to 0.5 gives 2.4, not 1.7.
  return {span(o.extents.max.x, o.extents.min.x), span(half, -half)};
}

std::optional<std::vector<Vec2>> extension_line_points(Vec2 origin, Vec2 end, const doc::DimStyle& style,
                                                       double scale) {
  const double len = geom::length(end - origin);
  if (!(len >= 1e-12)) return std::nullopt;
  const Vec2 e = (end - origin) / len;
  const double off = style.ext_offset * scale, fixed = style.fixed_ext_length * scale, ext = style.ext_extend * scale;
  const Vec2 stop = end + e * ext;
  // With offset 1, extension 2 and fixed length 3, a line from y = 0 to 10 has 9 left after the
  // offset, so it runs from 7 to 12. At length 3.5 only 2.5 is left, so it starts at the offset, y
  // = 1.
  if (style.fixed_ext && fixed >= 0 && std::isfinite(fixed) && len - off > fixed) return std::vector<Vec2>{end - e * fixed, stop};
  return std::vector<Vec2>{origin + e * off, stop};
}

void clip_dim_segment(const DimLineFrame& f, DimGraphics& g, Vec2 a, Vec2 b) {
  // Both points are projected onto the frame's line, so any sideways distance is lost and the
  // result runs along u whichever of a and b comes first.
  const double ta = geom::dot(a - f.d1, f.u), tb = geom::dot(b - f.d1, f.u);
  const double start = std::max(f.lo, std::min(ta, tb)), end = std::min(f.hi, std::max(ta, tb));
  if (start + 1e-12 < end) push_dim_polyline(g, {f.d1 + f.u * start, f.d1 + f.u * end});
}

std::vector<Vec2> arc_symbol_points(Vec2 origin, Vec2 u, Vec2 v, double w, double h, int steps) {
  std::vector<Vec2> out;
  for (int i = 0; i <= steps; ++i) {
    const double t = i / 6.0 - 1;
    // The max keeps the root real where t passes 1, that is for steps beyond 12.
    out.push_back(origin + u * (t * w) + v * (std::sqrt(std::max(0.0, 1 - t * t)) * 0.35 * h));
  }
  return out;
}

std::vector<Vec2> circle_points_24(Vec2 centre, double radius, int first, int last) {
  std::vector<Vec2> out;
  // Both ends are included, so 0 to 24 yields 25 points, the last closing the circle.
  for (int i = first; i <= last; ++i) {
    const double a = i * geom::kPi / 12;
    out.push_back(centre + Vec2{std::cos(a), std::sin(a)} * radius);
  }
  return out;
}

double readable_angle(double alpha) {
  if (!std::isfinite(alpha)) alpha = 0;
  alpha = std::fmod(alpha, geom::kTau);
  if (alpha < 0) alpha += geom::kTau;
  // Adding a full turn to a tiny negative angle can round to exactly 2π, which counts as 0.
  if (alpha >= geom::kTau) alpha = 0;
  // The tolerance keeps π/2 as it is and turns 3π/2 into π/2, so vertical text reads one way.
  // Results may be negative: 3π/4 becomes -π/4.
  if (alpha > geom::kPi / 2 + 1e-9 && alpha <= 3 * geom::kPi / 2 + 1e-9) return alpha - geom::kPi;
  return alpha;
}

Vec2 safe_midpoint(Vec2 a, Vec2 b) {
  constexpr double kHalfMax = std::numeric_limits<double>::max() / 2;
  if (std::abs(a.x) > kHalfMax || std::abs(a.y) > kHalfMax || std::abs(b.x) > kHalfMax || std::abs(b.y) > kHalfMax)
    return a * 0.5 + b * 0.5;
  return (a + b) * 0.5;
}

}  // namespace quodra::render
