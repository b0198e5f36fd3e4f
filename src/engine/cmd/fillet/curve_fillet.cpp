// The fillet of two objects when an ellipse or a spline takes part: the tangent circle
// is found numerically and each object cut back (or lengthened) to where it touches.
#include "engine/cmd/fillet/curve_fillet.h"

#include <cmath>
#include <limits>

#include "engine/cmd/fillet/fillet_internal.h"
#include "engine/cmd/fillet/fillet_ops.h"
#include "engine/entities/current_space_edits.h"
#include "engine/modify/modify_helpers.h"
#include "engine/pick/nearest_candidate.h"
#include "engine/session/session.h"
#include "geom/curve_contacts.h"
#include "geom/spline_edit.h"
#include "geom/spline_eval.h"
#include "geom/spline_sampling.h"

namespace quodra::engine {

namespace {

using fillet_detail::xy;
using geom::Vec2;

// Puts a tangent arc between two picked objects when at least one is not a plain line or arc. Each
// entity becomes a full carrier curve, the circles touching both carriers are searched, and the
// contact nearest the two picks decides where each object is cut or lengthened.
// fillet_spline_or_ellipse drives this and does the writing to the drawing, after both cuts are
// known. The cut functions change nothing themselves: they return new geometry with a direction
// that points away from the kept part. A trim without geometry means the object stays as it is,
// while nullopt means the cut failed.
std::optional<FilletTrim> cut_ellipse(const doc::Ellipse& el, Vec2 pick, double t) {
  const double raw = el.end - el.start;
  const double sweep = geom::normalize_angle(raw);
  // Ends a whole turn apart normalise to a sweep near 0 or just under a turn. Both count as a
  // whole ellipse, which has no end to move, so the trim comes back without geometry.
  if (!std::isfinite(raw) || !(sweep > 1e-14) || !(geom::kTau - sweep >= 1e-9)) return FilletTrim{};
  const Vec2 m = xy(el.major);
  const Vec2 n{-m.y * el.ratio, m.x * el.ratio};
  const double h = geom::normalize_angle(t);
  // The derivative of the ellipse point by its angle, so it points towards growing angles. With
  // semi-axes 4 and 2 along x and y, the contact at pi/2 gives (-4, 0) and the unit direction (-1,
  // 0).
  const Vec2 along = m * -std::sin(h) + n * std::cos(h);
  const Vec2 j = geom::length(along) > 1e-9 ? geom::unit_or_zero(along) : Vec2{0, 0};
  const double s = el.start, e = el.end;
  // Offsets are measured forward from the start, so an arc running through angle 0 needs no
  // special case: start 6 and contact 0.5 give about 0.78.
  const double l = geom::normalize_angle(h - s);
  double ns = s, ne = e;
  bool keep_start;
  if (l <= sweep + 1e-12 || geom::kTau - l < 1e-12) {
    double r = 0;
    const double mlen = geom::length(m);
    if (mlen >= 1e-9) {
      const Vec2 ax = m * (1.0 / mlen), rel = pick - xy(el.center);
      // The pick in the ellipse's own axes. Dividing by each semi-axis before atan2 gives the
      // ellipse's parameter, not the plain polar angle, so it can be compared with the contact.
      const double x = geom::dot(rel, ax), y = geom::cross(ax, rel);
      r = geom::normalize_angle(std::atan2(y / std::max(mlen * el.ratio, 1e-9), x / mlen));
    }
    const double u = geom::normalize_angle(r - s);
    // A contact on the start itself keeps the whole arc: cutting it there would leave
    // an arc from the start to the start, which reads as the whole ellipse.
    keep_start = l > 1e-14 && (u <= l + 1e-12 || geom::kTau - u < 1e-12);
  } else {
    // The contact lies off the arc, so the arc grows to it at whichever end is nearer, and the
    // pick has no say. For an arc from 0 to pi and a contact at 3.3, the end grows by about 0.16
    // and the start would need about 2.98, so the end moves.
    double grow_end = geom::normalize_angle(h - e), grow_start = geom::normalize_angle(s - h);
    if (grow_end <= 1e-14) grow_end = geom::kTau;
    if (grow_start <= 1e-14) grow_start = geom::kTau;
    keep_start = grow_end <= grow_start;
  }
  (keep_start ? ne : ns) = h;
  // The contact angle is normalised while the other end keeps its stored value, so the end may be
  // numerically below the start. The sweep is read modulo a turn, as above.
  const doc::Ellipse cut{{el.center.x, el.center.y, 0}, {el.major.x, el.major.y, 0}, el.ratio, ns, ne};
  return FilletTrim{doc::EntityKind(cut), keep_start ? j : j * -1.0};
}

std::optional<FilletTrim> cut_spline(const geom::Spline& sp, Vec2 pick, double t) {
  if (sp.closed) return FilletTrim{};
  // The domain runs from the knot at index degree to the knot at index control count; a knot list
  // too short for either falls back to 0 or 1.
  const double a = sp.degree < sp.knots.size() ? sp.knots[sp.degree] : 0.0;
  const double b = sp.control.size() < sp.knots.size() ? sp.knots[sp.control.size()] : 1.0;
  const Vec2 d = geom::spline_tangent_at(sp, t);
  // A contact on an end of the domain keeps the rest of the spline, not an empty piece.
  const bool keep_start =
      t >= b - 1e-12 || (t > a + 1e-12 && t >= geom::spline_closest_parameter(sp, pick));
  std::optional<geom::Spline> part = keep_start ? geom::spline_sub_curve(sp, a, t) : geom::spline_sub_curve(sp, t, b);
  // Unlike the closed spline above, this is a failure, and the caller refuses the whole fillet.
  if (!part) return std::nullopt;
  return FilletTrim{doc::EntityKind(std::move(*part)), keep_start ? d : d * -1.0};
}

}  // namespace

// Arcs give their whole circle and elliptical arcs their whole ellipse, so a contact may fall
// outside the drawn piece; the cut then lengthens it.
std::optional<geom::ContactCurve> fillet_curve_from_entity(const doc::EntityKind& k) {
  if (const auto* l = k.get_if<doc::Line>())
    if (geom::length(xy(l->b) - xy(l->a)) > 1e-12) return geom::ContactLine{xy(l->a), xy(l->b)};
  if (const auto* c = k.get_if<doc::Circle>()) return geom::CircleGeom{xy(c->center), std::abs(c->radius)};
  if (const auto* a = k.get_if<doc::Arc>()) return geom::CircleGeom{xy(a->center), std::abs(a->radius)};
  if (const auto* e = k.get_if<doc::Ellipse>())
    return geom::EllipseGeom{xy(e->center), xy(e->major), e->ratio, 0, geom::kTau};
  if (const auto* s = k.get_if<doc::Spline>())
    if (geom::spline_is_valid(*s)) return *s;
  return std::nullopt;
}

// Ellipses and splines are cut by the parameter t; the other kinds ignore it and use the contact
// point.
std::optional<FilletTrim> cut_curve_at_fillet(const doc::EntityKind& k, Vec2 pick, double t, Vec2 contact) {
  if (const auto* el = k.get_if<doc::Ellipse>()) return cut_ellipse(*el, pick, t);
  if (const auto* sp = k.get_if<doc::Spline>()) return cut_spline(*sp, pick, t);
  return fillet_trim_to_point(k, pick, contact);
}

std::expected<std::optional<doc::Handle>, CommandError> fillet_spline_or_ellipse(Session& session, doc::Handle h1,
                                                                                 Vec2 pick1, doc::Handle h2, Vec2 pick2,
                                                                                 double radius, const doc::Entity& e1,
                                                                                 const doc::Entity& e2) {
  if (h1 == h2) return std::unexpected(CommandError::message("Cannot fillet an object to itself."));
  if (!std::isfinite(radius) || radius < 0)
    return std::unexpected(CommandError::message("The fillet radius must be zero or more."));
  const std::optional<geom::ContactCurve> c1 = fillet_curve_from_entity(e1.kind);
  const std::optional<geom::ContactCurve> c2 = fillet_curve_from_entity(e2.kind);
  if (!c1 || !c2) return std::unexpected(fillet_kinds_error());
  const std::vector<geom::CurveContact> found = geom::curve_contacts(*c1, *c2, radius, {pick1, pick2});
  std::vector<std::pair<Vec2, Vec2>> ends;
  for (const geom::CurveContact& c : found) ends.emplace_back(c.point_a, c.point_b);
  const std::optional<std::size_t> nearest = nearest_pair_to_two(ends, pick1, pick2);
  const geom::CurveContact* best = nearest ? &found[*nearest] : nullptr;
  if (!best)
    return std::unexpected(CommandError::message(radius > 0 ? "No fillet of that radius fits these objects."
                                                            : "The objects do not intersect."));
  // Both cuts are made before either object is written, so a second cut that fails leaves the
  // first object untouched.
  const std::optional<FilletTrim> cut1 = cut_curve_at_fillet(e1.kind, pick1, best->t_a, best->point_a);
  if (!cut1) return std::unexpected(fillet_kinds_error());
  const std::optional<FilletTrim> cut2 = cut_curve_at_fillet(e2.kind, pick2, best->t_b, best->point_b);
  if (!cut2) return std::unexpected(fillet_kinds_error());
  for (auto [h, cut] : {std::pair{h1, &*cut1}, std::pair{h2, &*cut2}})
    if (cut->geometry)
      if (auto r = active_doc_set_entity_geometry(session, h, *cut->geometry); !r) return std::unexpected(r.error());
  // With radius 0 the objects have already been brought to their common point, and there is no arc
  // to add.
  if (radius == 0) return std::optional<doc::Handle>{};
  const doc::Arc arc = fillet_arc_from_tangent_points(best->point_a, best->point_b, best->center, cut1->direction,
                                                      cut2->direction, radius);
  auto added = add_piece_like(session, e1, arc);
  if (!added) return std::unexpected(added.error());
  return std::optional<doc::Handle>{*added};
}

}  // namespace quodra::engine
