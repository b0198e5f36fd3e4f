// The radius, diameter and jogged radius dimension layouts: the leader or dimension
// line to the circle, its arrowheads, the text beside or inside the circle and the
// centre mark or centre lines.
#include <algorithm>
#include <cmath>

#include "render/dim/dim_kind_layouts.h"
#include "render/dim/dim_text.h"

namespace quodra::render {

using geom::Vec2;

namespace {

Vec2 unit_or_x(Vec2 v) {
  const double len = geom::length(v);
  if (!(len > 1e-12) || !std::isfinite(len)) return {1, 0};
  return v / len;
}

// The arrowhead's size beside the tick's, for the default distance of the text.
double mark_size(const DimMetrics& m) { return std::isnan(m.tick_size) ? m.arrow_size : std::max(m.arrow_size, m.tick_size); }

// How far the text box reaches from its centre along d, at the text angle.
double half_reach(Vec2 d, double angle, double w, double h) {
  const Vec2 t{std::cos(angle), std::sin(angle)};
  return 0.5 * (w * std::abs(geom::dot(d, t)) + h * std::abs(geom::cross(t, d)));
}

// A cross at the centre; a negative size adds centre lines out past the circle.
void centre_mark(const DimMetrics& m, DimGraphics& g, Vec2 c, double r) {
  const double size = m.style.center_mark;
  if (size == 0 || !std::isfinite(size)) return;
  const double s = m.scale * std::abs(size);
  push_ext_polyline(g, {c - Vec2{s, 0}, c + Vec2{s, 0}});
  push_ext_polyline(g, {c - Vec2{0, s}, c + Vec2{0, s}});
  if (size < 0 && 2 * s < r) {
    for (Vec2 d : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}}) push_ext_polyline(g, {c + d * (2 * s), c + d * (r + s)});
  }
}

void add_line(DimGraphics& g, Vec2 a, Vec2 b) {
  if (geom::length(b - a) > 1e-12) push_dim_polyline(g, {a, b});
}

}  // namespace

void layout_radial_dimension(const DimMetrics& m, DimGraphics& g, double& text_angle, Vec2& text_position) {
  const doc::Dimension& dim = m.dimension;
  const bool diameter = std::holds_alternative<doc::DimKind::Diameter>(dim.kind.v);
  const Vec2 p15 = dim.p15.xy(), defpt = dim.defpt.xy();
  const Vec2 c = diameter ? safe_midpoint(defpt, p15) : defpt;
  const double r = diameter ? geom::length(defpt - p15) / 2 : geom::length(defpt - p15);
  g.measurement = diameter ? 2 * r : r;
  g.text = format_dimension_text(g.measurement, dim, m.style, diameter ? "%%c" : "R");
  const auto [w, h] = measure_dim_text(m, g.text);
  const Vec2 u = unit_or_x(p15 - c);
  const Vec2 q = c + u * r, far = c - u * r;
  const Vec2 line_start = diameter ? far : c;
  const double side = u.x < 0 ? -1.0 : 1.0;

  bool horizontal = m.style.text_outside_horizontal;
  Vec2 text_point = q + u * (3 * mark_size(m));
  Vec2 leader_end = text_point;
  bool inside = false;
  if (dim.user_text_pos) {
    text_point = dim.text_mid.xy();
    const double dist = geom::length(text_point - c);
    inside = dist < r;
    horizontal = inside ? m.style.text_inside_horizontal : m.style.text_outside_horizontal;
    const double d = w / 2 + m.gap;
    leader_end = horizontal ? text_point - Vec2{d * side, 0} : text_point - u * d;
  }
  const double angle = horizontal ? 0.0 : readable_angle(std::atan2(u.y, u.x));

  if (inside) {
    // The dimension line runs through the circle, broken around the text.
    const double e = w > 0 ? half_reach(u, angle, w, h) + m.gap : 0.0;
    const double t = geom::dot(text_point - line_start, u);
    if (diameter && t - e > 0) {
      add_line(g, far, far + u * (t - e));
      add_arrowhead(m, g, m.arrow1, far, -u);
    }
    const double end = geom::length(q - line_start);
    if (t + e < end) add_line(g, line_start + u * std::max(t + e, 0.0), q);
  } else {
    // The line runs right to the arrow point, into a blank arrowhead too.
    if (m.style.force_line_inside) {
      add_line(g, line_start, q);
      if (diameter) add_arrowhead(m, g, m.arrow1, far, -u);
    }
    add_line(g, q, leader_end);
  }
  add_arrowhead(m, g, m.arrow2, q, u);

  text_angle = angle;
  if (dim.user_text_pos) {
    text_position = text_point;
  } else {
    const double d = m.gap + w / 2;
    text_position = horizontal ? text_point + Vec2{d * side, 0} : text_point + u * d;
  }
  if (!m.style.force_line_inside && geom::length(text_point - c) >= r) centre_mark(m, g, c, r);
}

void layout_jogged_radius_dimension(const DimMetrics& m, DimGraphics& g, double& text_angle, Vec2& text_position) {
  const doc::Dimension& dim = m.dimension;
  if (!dim.marks.jogged) {
    layout_radial_dimension(m, g, text_angle, text_position);
    return;
  }
  const Vec2 c = dim.defpt.xy(), f = dim.p15.xy();
  const Vec2 shown = dim.marks.jogged->center.xy(), jog = dim.marks.jogged->jog.xy();
  const double r = geom::length(c - f);
  g.text = format_dimension_text(r, dim, m.style, "R");
  if (!std::isfinite(r)) return;
  g.measurement = r;
  const double w = measure_dim_text(m, g.text).first;
  const Vec2 u = unit_or_x(f - c), n{-u.y, u.x};
  double jog_angle = m.style.jog_angle;
  jog_angle = std::isfinite(jog_angle) ? std::clamp(jog_angle, 5.0, 90.0) * geom::kPi / 180 : geom::kPi / 4;
  // The line leaves the circle along the radius, turns through the jog at the style's
  // angle onto a parallel through the shown centre, and ends there.
  const double offset = geom::dot(shown - c, n);
  const double s = std::clamp(geom::dot(jog - c, u), 0.0, std::max(r, 0.0));
  const double half = std::abs(offset) / std::max(std::tan(jog_angle), 1e-6) / 2;
  push_dim_polyline(g, {f, c + u * (s + half), c + u * (s - half) + n * offset, shown});
  add_arrowhead(m, g, m.arrow2, f, u);
  const Vec2 text_point = dim.user_text_pos ? dim.text_mid.xy() : f + u * (3 * mark_size(m));
  if (geom::length(text_point - c) > r) add_line(g, f, text_point);
  text_angle = m.style.text_outside_horizontal ? 0.0 : readable_angle(std::atan2(u.y, u.x));
  if (dim.user_text_pos) {
    text_position = text_point;
  } else {
    Vec2 v{std::cos(text_angle), std::sin(text_angle)};
    if (geom::dot(u, v) < 0) v = -v;
    text_position = text_point + v * (m.gap + w / 2);
  }
}

}  // namespace quodra::render
