#include "engine/edges/edge_pieces.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "doc/entity/entity_curves.h"
#include "engine/edges/search_region.h"
#include "geom/ellipse.h"
#include "geom/intersect.h"
#include "geom/spline_eval.h"

namespace quodra::engine {

namespace {

using geom::LineGeom;
using geom::Segment;
using geom::Vec2;

using CurveAt = std::function<Vec2(double)>;

bool segment_finite(const Segment& s) {
  if (const auto* l = std::get_if<LineGeom>(&s)) return geom::is_finite(l->start) && geom::is_finite(l->end);
  const auto& a = std::get<geom::ArcSegment>(s).arc;
  return geom::is_finite(a.center) && std::isfinite(a.radius) && std::isfinite(a.start_angle) &&
         std::isfinite(a.end_angle);
}

void push(std::vector<EdgePiece>& out, Segment s, const PieceElevation& z) {
  if (out.size() < kMaxEdgePieces && segment_finite(s)) out.push_back({std::move(s), z});
}

// Signed distance of a point from the supporting curve of a picked piece: its line,
// or its circle.
double signed_value(const Segment& piece, Vec2 p) {
  if (const auto* l = std::get_if<LineGeom>(&piece)) {
    const Vec2 d = l->end - l->start;
    return geom::cross(d, p - l->start) / std::max(geom::length(d), 1e-300);
  }
  const auto& a = std::get<geom::ArcSegment>(piece).arc;
  return geom::length(p - a.center) - a.radius;
}

Vec2 onto_support(const Segment& piece, Vec2 p) {
  if (const auto* l = std::get_if<LineGeom>(&piece)) {
    const Vec2 d = l->end - l->start;
    const double len2 = geom::dot(d, d);
    return len2 <= 1e-18 ? p : l->start + d * (geom::dot(p - l->start, d) / len2);
  }
  const auto& a = std::get<geom::ArcSegment>(piece).arc;
  const double r = geom::length(p - a.center);
  return r > 1e-9 ? a.center + (p - a.center) * (a.radius / r) : p;
}

// The curve sampled at `params`; each chord that a picked piece crosses gives one short
// line piece centred on the crossing refined on the curve, moved onto the picked
// piece's support. Without picked pieces the chords themselves.
void add_sampled_curve(const CurveAt& at, const std::vector<double>& params, const std::vector<Segment>* picked,
                       const PieceElevation& z, std::vector<EdgePiece>& out) {
  std::vector<Vec2> pts;
  pts.reserve(params.size());
  for (double t : params) pts.push_back(at(t));
  if (!picked) {
    for (std::size_t k = 0; k + 1 < pts.size(); ++k)
      if (geom::length(pts[k + 1] - pts[k]) > 0) push(out, LineGeom{pts[k], pts[k + 1]}, z);
    return;
  }
  std::vector<Vec2> found;
  for (const Segment& piece : *picked) {
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
      const LineGeom chord{pts[k], pts[k + 1]};
      if (geom::segment_intersections(chord, piece, false).empty()) continue;
      double lo = params[k], hi = params[k + 1];
      double f_lo = signed_value(piece, pts[k]);
      const double f_hi = signed_value(piece, pts[k + 1]);
      Vec2 p;
      if (std::isfinite(f_lo) && std::isfinite(f_hi) && f_lo * f_hi <= 0) {
        for (int i = 0; i < 60; ++i) {
          const double mid = (lo + hi) / 2;
          const double f_mid = signed_value(piece, at(mid));
          if (f_lo * f_mid <= 0) {
            hi = mid;
          } else {
            lo = mid;
            f_lo = f_mid;
          }
        }
        p = at((lo + hi) / 2);
      } else {
        p = geom::segment_intersections(chord, piece, false).front();
      }
      p = onto_support(piece, p);
      const double chord_len = geom::length(chord.end - chord.start);
      const double tol = std::max(1e-9, 1e-9 * std::max(std::fabs(p.x), std::fabs(p.y)));
      if (std::ranges::any_of(found, [&](Vec2 q) { return geom::length(q - p) <= tol; })) continue;
      found.push_back(p);
      const double t_mid = (lo + hi) / 2, delta = (params[k + 1] - params[k]) * 0.001;
      const double ta = std::max(params[k], t_mid - delta), tb = std::min(params[k + 1], t_mid + delta);
      Vec2 d = at(tb) - at(ta);
      d = geom::length(d) > 1e-9 ? geom::unit_or_zero(d) : geom::unit_or_zero(chord.end - chord.start);
      const double h = std::max({tol, 0.001 * chord_len, 1e-12 * std::max(std::fabs(p.x), std::fabs(p.y))});
      LineGeom stub{p - d * h, p + d * h};
      if (signed_value(piece, stub.start) * signed_value(piece, stub.end) >= 0) stub = chord;
      push(out, stub, z);
    }
  }
}

std::vector<double> even_params(double lo, double hi, std::size_t chords) {
  std::vector<double> t(chords + 1);
  for (std::size_t i = 0; i <= chords; ++i) t[i] = lo + (hi - lo) * static_cast<double>(i) / static_cast<double>(chords);
  return t;
}

std::vector<double> ellipse_params(const geom::EllipseGeom& e) {
  const double s = geom::ellipse_sweep(e);
  const auto chords = static_cast<std::size_t>(std::clamp(std::ceil(720.0 * s / geom::kTau), 8.0, 720.0));
  return even_params(e.start_param, e.start_param + s, chords);
}

}  // namespace

PieceElevation entity_elevation(const doc::Entity& entity) {
  const doc::EntityKind& k = entity.kind;
  if (const auto* l = k.get_if<doc::Line>()) {
    if (l->a.z == l->b.z) return ElevationFlat{l->a.z};
    return ElevationSloped{l->a, l->b};
  }
  if (const auto* c = k.get_if<doc::Circle>()) return ElevationFlat{c->center.z};
  if (const auto* a = k.get_if<doc::Arc>()) return ElevationFlat{a->center.z};
  if (const auto* e = k.get_if<doc::Ellipse>()) return ElevationFlat{e->center.z};
  if (const auto* p = k.get_if<doc::LwPolyline>()) return ElevationFlat{p->elevation};
  return ElevationAny{};
}

std::vector<Segment> curve_chords(const geom::EllipseGeom& e) {
  std::vector<Segment> out;
  const std::vector<double> t = ellipse_params(e);
  for (std::size_t i = 0; i + 1 < t.size(); ++i)
    out.emplace_back(LineGeom{geom::ellipse_point(e, t[i]), geom::ellipse_point(e, t[i + 1])});
  return out;
}

void flatten_entity_pieces(const doc::Entity& entity, const std::vector<Segment>* picked, std::vector<EdgePiece>& out) {
  flatten_curves(doc::entity_curves(entity.kind), entity_elevation(entity), picked, out);
}

void flatten_curves(const std::vector<geom::Curve>& curves, const PieceElevation& z, const std::vector<Segment>* picked,
                    std::vector<EdgePiece>& out) {
  for (const doc::CurveGeom& curve : curves) {
    if (out.size() >= kMaxEdgePieces) return;
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, Segment>) {
            push(out, c, z);
          } else if constexpr (std::is_same_v<T, geom::CircleGeom>) {
            push(out, geom::ArcSegment{{c.center, c.radius, 0.0, kFullCircleEnd}, true}, z);
          } else if constexpr (std::is_same_v<T, geom::EllipseGeom>) {
            add_sampled_curve([&](double t) { return geom::ellipse_point(c, t); }, ellipse_params(c), picked, z, out);
          } else if constexpr (std::is_same_v<T, geom::Spline>) {
            if (!geom::spline_is_valid(c)) return;
            const auto [lo, hi] = geom::spline_domain(c);
            const std::size_t chords = std::clamp<std::size_t>(c.control.size() * 16, 512, 4000);
            add_sampled_curve([&](double t) { return geom::spline_point_at(c, t, lo, hi); },
                              even_params(lo, hi, chords), picked, z, out);
          } else if constexpr (std::is_same_v<T, geom::InfiniteLine>) {
            const Vec2 far = c.base + c.direction * kExtensionLength;
            const Vec2 back = c.one_sided ? c.base : c.base - c.direction * kExtensionLength;
            if (geom::length(c.direction) > 0) push(out, LineGeom{back, far}, z);
          } else if constexpr (std::is_same_v<T, geom::CurvePolyline>) {
            for (std::size_t i = 0; i + 1 < c.points.size(); ++i) push(out, LineGeom{c.points[i], c.points[i + 1]}, z);
          }
        },
        curve);
  }
}

}  // namespace quodra::engine
