#include "engine/edges/edge_pieces.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "doc/entity/entity_curves.h"
#include "doc/entity/table_layout.h"
#include "doc/extents/text_boxes.h"
#include "engine/edges/cutting_edges.h"
#include "engine/edges/search_region.h"
#include "geom/arc.h"
#include "geom/ellipse.h"
#include "geom/intersect.h"
#include "geom/spline_eval.h"
#include "geom/spline_sampling.h"

namespace quodra::engine {

namespace {

using geom::LineGeom;
using geom::Segment;
using geom::Vec2;

using CurveAt = std::function<Vec2(double)>;

// The cells a table may have to be taken as an edge: the block work one object may do.
constexpr std::size_t kTableCellBudget = 20000;

bool segment_finite(const Segment& s) {
  if (const auto* l = std::get_if<LineGeom>(&s)) return geom::is_finite(l->start) && geom::is_finite(l->end);
  const auto& a = std::get<geom::ArcSegment>(s).arc;
  return geom::is_finite(a.center) && std::isfinite(a.radius) && std::isfinite(a.start_angle) &&
         std::isfinite(a.end_angle);
}

void push(std::vector<EdgePiece>& out, Segment s, const PieceElevation& z) {
  if (out.size() < kMaxEdgePieces && segment_finite(s)) out.push_back(edge_piece(std::move(s), z));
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
    return len2 <= 1e-18 ? p : l->start + d * geom::projection_ratio(p - l->start, d);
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
  // The tolerance follows the curve's own size, so that a curve far from the origin or
  // drawn very small is refined and told apart alike.
  geom::Extents box;
  for (Vec2 p : pts)
    if (geom::is_finite(p)) box.add(p);
  double tol = 0;
  if (!box.is_empty()) {
    const double big = std::numeric_limits<double>::max();
    const double w = std::min(box.max.x - box.min.x, big), h = std::min(box.max.y - box.min.y, big);
    tol = (w + h) * 1e-6;
  }
  if (!(tol > 1e-9)) tol = 1e-9;
  const double eps = tol * 0.001;
  double longest = 0;
  for (std::size_t k = 0; k + 1 < pts.size(); ++k) longest = std::max(longest, geom::length(pts[k + 1] - pts[k]));
  auto overlaps = [](const geom::Extents& a, const geom::Extents& b) {
    return !a.is_empty() && !b.is_empty() && a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y &&
           b.min.y <= a.max.y;
  };
  auto grown = [](geom::Extents e, double by) {
    return geom::Extents{{e.min.x - by, e.min.y - by}, {e.max.x + by, e.max.y + by}};
  };
  const geom::Extents sample_box = grown(box, longest);
  std::vector<Vec2> found;
  for (const Segment& piece : *picked) {
    geom::Extents piece_box;
    if (const auto* l = std::get_if<LineGeom>(&piece)) {
      piece_box.add(l->start);
      piece_box.add(l->end);
    } else {
      piece_box = geom::arc_bounds(std::get<geom::ArcSegment>(piece).arc);
    }
    if (!overlaps(piece_box, sample_box)) continue;
    for (std::size_t k = 0; k + 1 < pts.size() && out.size() < kMaxEdgePieces; ++k) {
      const LineGeom chord{pts[k], pts[k + 1]};
      const double chord_len = geom::length(chord.end - chord.start);
      geom::Extents chord_box;
      chord_box.add(chord.start);
      chord_box.add(chord.end);
      if (!overlaps(grown(chord_box, chord_len), piece_box)) continue;
      double lo = params[k], hi = params[k + 1];
      double f_lo = signed_value(piece, pts[k]);
      const double f_hi = signed_value(piece, pts[k + 1]);
      // A chord that only grazes the support within eps is a touch, not a crossing.
      if (!(f_lo * f_hi <= 0) || !(std::fabs(f_lo) > eps || std::fabs(f_hi) > eps)) continue;
      for (int i = 0; i < 64; ++i) {
        const double mid = (lo + hi) / 2;
        const double f_mid = signed_value(piece, at(mid));
        if (f_lo * f_mid > 0) {
          lo = mid;
          f_lo = f_mid;
        } else {
          hi = mid;
        }
      }
      const double t_mid = (lo + hi) / 2;
      Vec2 p = at(t_mid);
      if (!geom::is_finite(p) || !point_on_edge(piece, p)) continue;
      if (std::ranges::any_of(found, [&](Vec2 q) { return geom::length(q - p) <= tol; })) continue;
      found.push_back(p);
      p = onto_support(piece, p);
      const double delta = (params[k + 1] - params[k]) * 0.001;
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

// Crossing search over an ellipse: chords that stray at most 1e-4 of the major axis from
// its circle, so the count follows the sweep alone.
std::vector<double> ellipse_params(const geom::EllipseGeom& e) {
  double s = geom::normalize_angle(e.end_param - e.start_param);
  if (!std::isfinite(s) || s >= geom::kTau || s <= 1e-14 || std::fabs(s - geom::kTau) <= 1e-9) s = geom::kTau;
  const double a = geom::length(e.major_axis);
  std::size_t chords = 64;
  if (a > 1e-9 && std::isfinite(a))
    chords = static_cast<std::size_t>(std::clamp(std::ceil(s / (2 * std::acos(1 - 1e-4))), 64.0, 4096.0));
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
  if (const auto* h = k.get_if<doc::Hatch>()) return ElevationFlat{h->elevation};
  const doc::RayLine* ray = k.get_if<doc::Ray>();
  if (!ray) ray = k.get_if<doc::XLine>();
  if (ray) {
    if (ray->base.z + ray->dir.z == ray->base.z) return ElevationFlat{ray->base.z};
    return ElevationSloped{ray->base, {ray->base.x + ray->dir.x, ray->base.y + ray->dir.y, ray->base.z + ray->dir.z}};
  }
  if (const auto* s = k.get_if<doc::Solid>()) return ElevationFlat{s->corners[0].z};
  if (const auto* s = k.get_if<doc::Trace>()) return ElevationFlat{s->corners[0].z};
  if (k.is<doc::Spline>()) return ElevationFlat{0.0};
  if (const auto* t = k.get_if<doc::Text>()) return ElevationFlat{t->insert.z};
  if (const auto* a = k.get_if<doc::AttDef>()) return ElevationFlat{a->text.insert.z};
  if (const auto* m = k.get_if<doc::MText>()) return ElevationFlat{m->insert.z};
  if (const auto* i = k.get_if<doc::Insert>()) return ElevationFlat{i->insert.z};
  if (const auto* t = k.get_if<doc::Table>()) return ElevationFlat{t->insert.z};
  if (const auto* d = k.get_if<doc::Dimension>()) return ElevationFlat{d->defpt.z};
  return ElevationAny{};
}

void add_text_box_pieces(const doc::TextBox& box, const PieceElevation& z, std::vector<EdgePiece>& out) {
  for (std::size_t i = 0; i < box.size(); ++i) push(out, LineGeom{box[i], box[(i + 1) % box.size()]}, z);
}

void flatten_entity_pieces(const doc::Entity& entity, const std::vector<Segment>* picked, std::vector<EdgePiece>& out) {
  // A text meets trim and extend at the sides of its box; a blank one not at all.
  if (entity.kind.is<doc::Text>() || entity.kind.is<doc::MText>() || entity.kind.is<doc::AttDef>()) {
    if (std::optional<doc::TextBox> box = doc::text_entity_extents(entity.kind))
      add_text_box_pieces(*box, entity_elevation(entity), out);
    return;
  }
  // A multileader meets them along its leaders and around its text.
  if (const auto* ml = entity.kind.get_if<doc::MLeader>()) {
    const PieceElevation z = entity_elevation(entity);
    flatten_curves(doc::entity_curves(entity.kind), z, picked, out);
    if (ml->text)
      if (std::optional<doc::TextBox> box = doc::mtext_text_extents(*ml->text))
        add_text_box_pieces(*box, z, out);
    return;
  }
  // A table meets trim and extend along its grid, unless it has more cells than one
  // object's share of the work allows.
  if (const auto* t = entity.kind.get_if<doc::Table>()) {
    const double cells = static_cast<double>(t->row_heights.size()) * static_cast<double>(t->col_widths.size());
    if (cells > static_cast<double>(kTableCellBudget)) return;
    const PieceElevation z = entity_elevation(entity);
    for (const LineGeom& l : doc::table_grid_lines(*t, doc::table_fragments(*t))) push(out, l, z);
    return;
  }
  // Each side of a 3D polyline lies at its own height: flat, or sloped between its ends.
  if (const auto* p3 = entity.kind.get_if<doc::Polyline3d>(); p3 && !p3->polyface) {
    const std::vector<geom::Vec3>& v = p3->points;
    const std::size_t sides = v.size() < 2 ? 0 : (p3->closed ? v.size() : v.size() - 1);
    for (std::size_t i = 0; i < sides; ++i) {
      const geom::Vec3 a = v[i], b = v[(i + 1) % v.size()];
      const PieceElevation z = a.z == b.z ? PieceElevation{ElevationFlat{a.z}} : PieceElevation{ElevationSloped{a, b}};
      push(out, LineGeom{a.xy(), b.xy()}, z);
    }
    return;
  }
  flatten_curves(doc::entity_curves(entity.kind), entity_elevation(entity), picked, out);
}

void flatten_curves(const std::vector<geom::Curve>& curves, const PieceElevation& z, const std::vector<Segment>* picked,
                    std::vector<EdgePiece>& out) {
  for (const doc::CurveGeom& curve : curves) {
    if (out.size() >= kMaxEdgePieces) return;
    // Where a picked piece may cross a sampled curve, the cut is refined on the curve
    // itself rather than taken on a chord.
    if (picked) {
      if (const auto* e = std::get_if<geom::EllipseGeom>(&curve)) {
        add_sampled_curve([&](double t) { return geom::ellipse_point(*e, t); }, ellipse_params(*e), picked, z, out);
        continue;
      }
      if (const auto* sp = std::get_if<geom::Spline>(&curve)) {
        if (!geom::spline_is_valid(*sp)) continue;
        const auto [lo, hi] = geom::spline_domain(*sp);
        const std::size_t chords = std::min<std::size_t>(std::max<std::size_t>(64 * sp->control.size(), 128), 4000);
        add_sampled_curve([&](double t) { return geom::spline_point_at(*sp, t, lo, hi); }, even_params(lo, hi, chords),
                          picked, z, out);
        continue;
      }
    }
    for (Segment& s : curve_segments(curve)) push(out, std::move(s), z);
  }
}

EdgePiece edge_piece(Segment segment, PieceElevation elevation) {
  const auto* line = std::get_if<LineGeom>(&segment);
  const geom::Vec2 direction = line ? geom::line_direction(*line) : geom::Vec2{};
  return EdgePiece{std::move(segment), std::move(elevation), direction};
}

std::vector<EdgePiece> trim_edges(std::span<const geom::LineGeom> segments, const PieceElevation& projection) {
  std::vector<EdgePiece> out;
  out.reserve(segments.size());
  for (const geom::LineGeom& l : segments) out.push_back(edge_piece(l, projection));
  return out;
}

}  // namespace quodra::engine
