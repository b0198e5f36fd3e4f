// The angular, radial, jogged radius, ordinate and arc-length dimension layouts.
#include "render/dim/dim_kind_layouts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "render/dim/dim_text.h"

namespace quodra::render {

using geom::Vec2;

namespace {

constexpr double kPi = geom::kPi;

Vec2 unit_or(Vec2 v, Vec2 fallback) {
  const double len = geom::length(v);
  if (!(len > 1e-12) || !std::isfinite(len)) return fallback;
  return v / len;
}

Vec2 polar(double a) { return {std::cos(a), std::sin(a)}; }

// Counter-clockwise angle from a to b in [0, 2π).
double ccw_angle(Vec2 a, Vec2 b) {
  double s = std::atan2(geom::cross(a, b), geom::dot(a, b));
  if (s < 0) s += geom::kTau;
  return s;
}

std::vector<Vec2> arc_points(Vec2 c, double r, double a0, double sweep) {
  if (!std::isfinite(sweep) || !std::isfinite(a0) || !std::isfinite(r)) return {};
  const int n = static_cast<int>(std::clamp(std::ceil(std::abs(sweep) / (kPi / 48)), 2.0, 512.0));
  std::vector<Vec2> out;
  out.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) out.push_back(c + polar(a0 + sweep * i / n) * r);
  return out;
}

// The dimension's override and inspection label applied to a built text, as the whole
// text of the linear kinds does.
std::string finish_text(std::string built, const doc::Dimension& dim) {
  if (!dim.text.empty()) {
    const bool visible = dim.text.find_first_not_of(" \t\n\r\f\v") != std::string::npos;
    built = visible ? substitute_measurement(dim.text, built) : std::string{};
  }
  return add_inspection_texts(built, dim);
}

// How far the text reaches from its centre in the direction d.
double reach(Vec2 d, double angle, double tw, double th) {
  const Vec2 t = polar(angle), tp{-t.y, t.x};
  return 0.5 * (tw * std::abs(geom::dot(d, t)) + th * std::abs(geom::dot(d, tp)));
}

// A radial extension line from the measured distance r0 on the ray out (or in) to the
// dimension arc at radius r.
void radial_extension(const DimMetrics& m, DimGraphics& g, Vec2 c, Vec2 dir, double r0, double r, bool second) {
  if (!(std::abs(r - r0) > 1e-12)) return;
  const Vec2 origin = c + dir * r0, end = c + dir * r;
  push_ext_polyline_opt(g, extension_line_points(origin, end, m.style, m.scale), second);
}

// The arc from angle a0 over the sweep with an arrowhead at each end; arrows that do not
// fit point inwards from outside. With first_at_end the first arrowhead (and the first
// half of the line) belongs to the arc's end: the arc then runs from the second
// measured point's ray to the first one's.
void arc_with_arrows(const DimMetrics& m, DimGraphics& g, Vec2 c, double r, double a0, double sweep,
                     bool first_at_end = false) {
  const Vec2 s = polar(a0), e = polar(a0 + sweep);
  const Vec2 out_start{s.y, -s.x}, out_end{-e.y, e.x};  // tangents leaving the arc
  const bool inside = arrows_need_no_room(m) || r * sweep > 2 * m.arrow_size + 1e-9;
  const ArrowKind kind_start = first_at_end ? m.arrow2 : m.arrow1, kind_end = first_at_end ? m.arrow1 : m.arrow2;
  const bool off_start = first_at_end ? m.style.suppress_dim2 : m.style.suppress_dim1;
  const bool off_end = first_at_end ? m.style.suppress_dim1 : m.style.suppress_dim2;
  double t1 = 0, t2 = 0;
  if (!off_start) t1 = add_arrowhead(m, g, kind_start, c + s * r, inside ? out_start : -out_start);
  if (!off_end) t2 = add_arrowhead(m, g, kind_end, c + e * r, inside ? out_end : -out_end);
  double from = a0, to = a0 + sweep;
  if (inside && r > 0) {
    from += std::min(t1 / r, sweep / 2);
    to -= std::min(t2 / r, sweep / 2);
  }
  if (off_start) from = a0 + sweep / 2;
  if (off_end) to = a0 + sweep / 2;
  if (to > from) push_dim_polyline(g, arc_points(c, r, from, to - from));
  if (!inside && r > 0) {
    const double tail = 2 * m.arrow_size / r;
    if (!off_start) push_dim_polyline(g, arc_points(c, r, a0 - tail, tail));
    if (!off_end) push_dim_polyline(g, arc_points(c, r, a0 + sweep, tail));
  }
}

// Text of an arc-shaped dimension, centred beyond the middle of the arc.
void place_arc_text(const DimMetrics& m, const DimGraphics& g, Vec2 c, double r, double mid_angle, double& angle,
                    Vec2& pos) {
  const auto [tw, th] = measure_dim_text(m, g.text);
  const Vec2 md = polar(mid_angle);
  angle = m.style.text_inside_horizontal ? 0.0 : readable_angle(mid_angle + kPi / 2);
  if (m.dimension.user_text_pos) {
    pos = m.dimension.text_mid.xy();
    return;
  }
  pos = c + md * (r + m.gap + reach(md, angle, tw, th));
}

}  // namespace

void layout_angular_dimension(const DimMetrics& m, DimGraphics& g, double& text_angle, Vec2& text_position) {
  const doc::Dimension& dim = m.dimension;
  const bool three_point = std::holds_alternative<doc::DimKind::Angular3P>(dim.kind.v);
  Vec2 c, s, e, arc_point;
  double r0s = 0, r0e = 0;
  bool parallel = false, reversed = false;
  if (three_point) {
    c = dim.p15.xy();
    s = unit_or(dim.p13.xy() - c, {1, 0});
    e = unit_or(dim.p14.xy() - c, {0, 1});
    r0s = geom::length(dim.p13.xy() - c);
    r0e = geom::length(dim.p14.xy() - c);
    arc_point = dim.defpt.xy();
  } else {
    const Vec2 a1 = dim.p13.xy(), b1 = dim.p14.xy(), a2 = dim.p15.xy(), b2 = dim.defpt.xy();
    const Vec2 d1 = unit_or(b1 - a1, {}), d2 = unit_or(b2 - a2, {});
    const double den = geom::cross(d1, d2);
    arc_point = dim.p16.xy();
    parallel = std::abs(den) < 1e-12;
    if (parallel) {
      // Parallel lines have no vertex: the arc is centred on the first line's far end
      // and runs from the zero direction to the second line's end, on the side of the
      // arc point, so the dimension still shows where it stands.
      c = b1;
      s = {1, 0};
      e = unit_or(a2 - c, {1, 0});
      r0e = geom::length(a2 - c);
    } else {
      c = a1 + d1 * (geom::cross(a2 - a1, d2) / den);
      const double phi = ccw_angle({1, 0}, arc_point - c);
      bool found = false;
      for (Vec2 cs : {d1, -d1})
        for (Vec2 ce : {d2, -d2})
          for (bool swap : {false, true}) {
            if (found) continue;
            const Vec2 from = swap ? ce : cs, to = swap ? cs : ce;
            const double sweep = ccw_angle(from, to);
            if (sweep <= 0 || sweep > kPi + 1e-12) continue;
            double rel = phi - ccw_angle({1, 0}, from);
            if (rel < 0) rel += geom::kTau;
            if (rel <= sweep + 1e-12) {
              s = from;
              e = to;
              found = true;
            }
          }
      if (!found) {
        s = d1;
        e = d2;
      }
      // The measured points nearest the arc on each ray.
      auto reach_on = [&](Vec2 p, Vec2 q, Vec2 dir) { return std::max(geom::dot(p - c, dir), geom::dot(q - c, dir)); };
      const bool s_is_1 = std::abs(geom::cross(s, d1)) < 1e-9;
      r0s = s_is_1 ? reach_on(a1, b1, s) : reach_on(a2, b2, s);
      r0e = s_is_1 ? reach_on(a2, b2, e) : reach_on(a1, b1, e);
    }
  }
  double sweep = ccw_angle(s, e);
  if (three_point || parallel) {
    // The arc runs on the side that holds the arc point; coincident rays make a whole turn.
    const double rel = ccw_angle(s, arc_point - c);
    const double span = sweep > 1e-14 ? sweep : geom::kTau;
    if (!(rel <= span + 1e-12 || geom::kTau - rel < 1e-12)) {
      std::swap(s, e);
      std::swap(r0s, r0e);
      sweep = geom::kTau - sweep;
      reversed = true;
    }
    if (sweep <= 1e-14) sweep = geom::kTau;
  }
  double r = geom::length(arc_point - c);
  if (!(r > 1e-9) || !std::isfinite(r)) r = std::max(r0s, r0e);
  g.measurement = sweep;
  g.text = finish_text(format_dim_angle_plain(sweep, m.style), dim);
  // An extension line only bridges the gap out from a measured point to the arc: a
  // point on or beyond the arc needs none, the arc meets the ray there.
  r0s = std::min(r0s, r);
  r0e = std::min(r0e, r);
  // The first extension line stays on the first point's ray when the arc runs the
  // other way round.
  const bool show_s = !(reversed ? m.style.suppress_ext2 : m.style.suppress_ext1);
  const bool show_e = !(reversed ? m.style.suppress_ext1 : m.style.suppress_ext2);
  if (show_s) radial_extension(m, g, c, s, std::max(r0s, 0.0), r, reversed);
  if (show_e) radial_extension(m, g, c, e, std::max(r0e, 0.0), r, !reversed);
  const double a0 = std::atan2(s.y, s.x);
  arc_with_arrows(m, g, c, r, a0, sweep, reversed);
  place_arc_text(m, g, c, r, a0 + sweep / 2, text_angle, text_position);
}

void layout_ordinate_dimension(const DimMetrics& m, DimGraphics& g, bool x_type, double& text_angle,
                               Vec2& text_position) {
  const doc::Dimension& dim = m.dimension;
  const Vec2 origin = dim.defpt.xy(), feature = dim.p13.xy(), end = dim.p14.xy();
  g.measurement = x_type ? std::abs(feature.x - origin.x) : std::abs(feature.y - origin.y);
  g.text = format_dimension_text(g.measurement, dim, m.style, "");
  // The leader is one straight dimension line from the feature to its end; the text
  // continues past the end in the leader's direction.
  if (geom::length(end - feature) > 1e-12) push_dim_polyline(g, {feature, end});
  const Vec2 fallback = x_type ? Vec2{0, 1} : Vec2{1, 0};
  const Vec2 u = geom::length(end - feature) > 1e-9 ? unit_or(end - feature, fallback) : fallback;
  const double tw = measure_dim_text(m, g.text).first;
  text_angle = x_type ? kPi / 2 : 0.0;
  text_position = dim.user_text_pos ? dim.text_mid.xy() : end + u * (m.gap + tw / 2);
}

void layout_arc_length_dimension(const DimMetrics& m, DimGraphics& g, double& text_angle, Vec2& text_position) {
  const doc::Dimension& dim = m.dimension;
  const Vec2 c = dim.p15.xy(), p13 = dim.p13.xy(), p14 = dim.p14.xy();
  const Vec2 s = unit_or(p13 - c, {1, 0}), e = unit_or(p14 - c, {0, 1});
  const double r0s = geom::length(p13 - c), r0e = geom::length(p14 - c);
  // The measured arc runs counter-clockwise from p13 to p14 wherever its dimension arc
  // is placed; coincident ends measure the whole circle.
  double sweep = ccw_angle(s, e);
  if (sweep <= 1e-14) sweep = geom::kTau;
  const Vec2 arc_point = dim.defpt.xy();
  const double measured_radius = geom::length(p13 - c);
  double r = geom::length(arc_point - c);
  if (!std::isfinite(r)) r = measured_radius;
  r = std::max(r, 1e-9);
  g.measurement = measured_radius * sweep;
  g.text = format_dimension_text(g.measurement, dim, m.style, m.style.arc_symbol == 0 ? "\xE2\x8C\x92" : "");
  // Both extension lines always show: without them the arc would not say which arc it
  // measures.
  radial_extension(m, g, c, s, r0s, r, false);
  radial_extension(m, g, c, e, r0e, r, true);
  const double a0 = std::atan2(s.y, s.x);
  // The whole arc between the extension lines, an arrowhead at each end pointing along
  // it: the arc itself is what is measured, so it is neither shortened nor turned
  // outside when the arrowheads do not fit.
  push_dim_polyline(g, arc_points(c, r, a0, sweep));
  const Vec2 as = polar(a0), ae = polar(a0 + sweep);
  add_arrowhead(m, g, m.arrow1, c + as * r, Vec2{as.y, -as.x});
  add_arrowhead(m, g, m.arrow2, c + ae * r, Vec2{-ae.y, ae.x});
  // The text stands half a text height beyond the arc on its bisector, so the arc sign
  // above it keeps the same distance whatever the text's width.
  const double mid = a0 + sweep / 2;
  text_angle = m.style.text_inside_horizontal ? 0.0 : readable_angle(mid + kPi / 2);
  text_position = dim.user_text_pos ? dim.text_mid.xy() : c + polar(mid) * (r + m.text_height / 2 + m.gap);
  if (m.style.arc_symbol == 1 && !g.text.empty()) {
    // The arc sign above the text, as wide as the text (at least a text height), turned
    // with the text as it is shown.
    const auto [tw, th] = measure_dim_text(m, g.text);
    const double rotation = dim.text_rotation;
    const Vec2 t = polar(rotation != 0 && std::isfinite(rotation) ? rotation : text_angle), tp{-t.y, t.x};
    const Vec2 base = text_position + tp * (th / 2 + 0.5 * m.gap);
    const double half = std::max(tw / 2, m.text_height / 2);
    std::vector<Vec2> sign;
    for (int k = 0; k <= 12; ++k) {
      const double u = k / 6.0 - 1;
      sign.push_back(base + t * (half * u) + tp * (0.35 * m.text_height * std::sqrt(std::max(1 - u * u, 0.0))));
    }
    push_after_text_polyline(g, std::move(sign));
  }
}

}  // namespace quodra::render
