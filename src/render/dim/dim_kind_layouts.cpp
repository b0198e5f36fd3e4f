// The angular, radial, jogged radius, ordinate and arc-length dimension layouts.
#include "render/dim/dim_kind_layouts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geom/arc.h"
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

}  // namespace

void layout_angular_dimension(const DimMetrics& m, DimGraphics& g, double& text_angle, Vec2& text_position) {
  const doc::Dimension& dim = m.dimension;
  Vec2 c, p1, p2, arc_point;
  if (std::holds_alternative<doc::DimKind::Angular3P>(dim.kind.v)) {
    c = dim.p15.xy();
    p1 = dim.p13.xy();
    p2 = dim.p14.xy();
    arc_point = dim.defpt.xy();
  } else {
    // The vertex is where the first line (p13 to p14) meets the second (p15 to defpt).
    // The legs run from it to p14 and to defpt, the second line's leg end as other
    // writers and readers of the file format keep it (its p15 may be the vertex itself).
    // Parallel lines have no vertex: the arc is centred on the first line's far end and
    // runs from the zero direction to p15.
    const Vec2 d1 = dim.p14.xy() - dim.p13.xy(), d2 = dim.p15.xy() - dim.defpt.xy();
    const double k = d2.y * d1.x - d1.y * d2.x;
    p1 = dim.p14.xy();
    if (std::abs(k) >= 1e-14 * std::max(geom::length(d1) * geom::length(d2), 1e-300)) {
      const Vec2 w = dim.defpt.xy() - dim.p13.xy();
      c = dim.p13.xy() + d1 * ((w.x * d2.y - w.y * d2.x) / k);
      p2 = dim.defpt.xy();
    } else {
      c = dim.p14.xy();
      p2 = dim.p15.xy();
    }
    arc_point = dim.p16.xy();
  }
  auto angle_of = [&](Vec2 p) { return geom::normalize_angle(std::atan2(p.y - c.y, p.x - c.x)); };
  double r = geom::length(arc_point - c);
  if (!(r > 1e-9)) r = 1e-9;
  // The arc runs from the first ray to the second when that sweep holds the arc point,
  // otherwise the other way round: the side of the arc point, a reflex angle included.
  const double a1 = angle_of(p1), a2 = angle_of(p2);
  const double s12 = geom::normalize_angle(a2 - a1), s_arc = geom::normalize_angle(angle_of(arc_point) - a1);
  const double span = s12 > 1e-14 ? s12 : geom::kTau;
  const bool direct = s_arc <= span + 1e-12 || geom::kTau - s_arc < 1e-12;
  const double start = direct ? a1 : a2, end = direct ? a2 : a1;
  double sweep = geom::normalize_angle(end - start);
  if (sweep <= 1e-14) sweep = geom::kTau;
  g.measurement = sweep;
  g.text = finish_text(format_dim_angle_plain(sweep, m.style), dim);
  if (!std::isfinite(r) || !geom::is_finite(c)) return;

  std::vector<Vec2> arc;
  geom::arc_points(geom::ArcGeom{c, r, start, end}, 0.001 * r, arc);
  push_dim_polyline(g, std::move(arc));
  // Each arc end's arrowhead points along the arc into its end.
  const Vec2 e1 = polar(start) * r, e2 = polar(end) * r;
  auto along = [](Vec2 v) { return geom::length(v) > 1e-9 ? v / geom::length(v) : Vec2{}; };
  const Vec2 dir1 = along({e1.y, -e1.x}), dir2 = along({-e2.y, e2.x});
  // X1 is the end on the first point's ray, X2 the end on the second's.
  const Vec2 x1 = c + (direct ? e1 : e2), x2 = c + (direct ? e2 : e1);
  const Vec2 x1_dir = direct ? dir1 : dir2, x2_dir = direct ? dir2 : dir1;
  // An extension line bridges the gap from a measured point inside the arc out to it; a
  // point on or beyond the arc needs none.
  auto extension = [&](Vec2 p, Vec2 x, bool second) {
    const Vec2 u = along(x - c);
    const double q = std::min(r, geom::length(p - c));
    push_ext_polyline_opt(g, extension_line_points(c + u * q, x, m.style, m.scale), second);
  };
  if (!m.style.suppress_ext1) extension(p1, x1, false);
  if (!m.style.suppress_ext2) extension(p2, x2, true);
  add_arrowhead(m, g, m.arrow1, x1, x1_dir);
  add_arrowhead(m, g, m.arrow2, x2, x2_dir);

  // The text stands just outside the arc on its bisector, along the arc's tangent there.
  const auto [tw, th] = measure_dim_text(m, g.text);
  const double s = geom::normalize_angle(end - start);
  const double mid = s > 1e-14 ? start + s / 2 : start + kPi;
  const Vec2 mid_point = c + polar(mid) * r;
  const Vec2 u = along(mid_point - c);
  text_angle = m.style.text_inside_horizontal ? 0.0 : readable_angle(std::atan2(u.x, -u.y));
  text_position = dim.user_text_pos ? dim.text_mid.xy() : mid_point + u * (m.gap + reach(u, text_angle, tw, th));
}

void layout_ordinate_dimension(const DimMetrics& m, DimGraphics& g, bool x_type, double& text_angle,
                               Vec2& text_position) {
  const doc::Dimension& dim = m.dimension;
  const Vec2 origin = dim.defpt.xy(), feature = dim.p13.xy(), end = dim.p14.xy();
  g.measurement = x_type ? std::abs(feature.x - origin.x) : std::abs(feature.y - origin.y);
  g.text = format_dimension_text(g.measurement, dim, m.style, "");
  // The leader is one straight dimension line from the feature to its end, kept even
  // where the two meet; the text continues past the end in the leader's direction.
  push_dim_polyline(g, {feature, end});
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
  const double a0 = std::atan2(s.y, s.x);
  // The whole arc between the extension lines, an arrowhead at each end pointing along
  // it: the arc itself is what is measured, so it is neither shortened nor turned
  // outside when the arrowheads do not fit. It comes first, then the extension lines.
  std::vector<Vec2> arc;
  geom::arc_points(geom::ArcGeom{c, r, a0, a0 + sweep}, 0.001 * r, arc);
  push_dim_polyline(g, std::move(arc));
  // Both extension lines always show: without them the arc would not say which arc it
  // measures.
  radial_extension(m, g, c, s, r0s, r, false);
  radial_extension(m, g, c, e, r0e, r, true);
  const Vec2 as = polar(a0), ae = polar(a0 + sweep);
  add_arrowhead(m, g, m.arrow1, c + as * r, Vec2{as.y, -as.x});
  add_arrowhead(m, g, m.arrow2, c + ae * r, Vec2{-ae.y, ae.x});
  // The text stands half a text height beyond the arc on its bisector, so the arc sign
  // above it keeps the same distance whatever the text's width.
  const double mid = a0 + sweep / 2;
  text_angle = m.style.text_inside_horizontal ? 0.0 : readable_angle(mid + kPi / 2);
  text_position = dim.user_text_pos ? dim.text_mid.xy() : c + polar(mid) * (r + m.text_height / 2 + m.gap);
  if (m.style.arc_symbol == 1) {
    // The arc sign above the text, as wide as the text (at least a text height, also
    // over an empty text), turned with the text as it is shown.
    const auto [tw, th] = measure_dim_text(m, g.text);
    const double rotation = dim.text_rotation;
    const Vec2 t = polar(rotation != 0 && std::isfinite(rotation) ? rotation : text_angle), tp{-t.y, t.x};
    const Vec2 base = text_position + tp * (th / 2 + 0.5 * m.gap);
    const double half = std::max(tw / 2, m.text_height / 2);
    push_after_text_polyline(g, arc_symbol_points(base, t, tp, half, m.text_height, 12));
  }
}

}  // namespace quodra::render
