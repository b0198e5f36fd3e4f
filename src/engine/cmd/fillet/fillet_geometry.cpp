// The fillet of two lines, arcs or circles, the chamfer distance rule and the pieces
// both share: carriers, tangent points and cutting an object back to one.
#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/cmd/fillet/fillet_internal.h"
#include "engine/cmd/fillet/fillet_ops.h"
#include "engine/entities/current_space_edits.h"
#include "engine/modify/modify_helpers.h"
#include "engine/pick/nearest_candidate.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"
#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/intersect.h"
#include "geom/tangent_circles.h"

namespace quodra::engine {

namespace {

using fillet_detail::xy;
using geom::Vec2;

// The counter-clockwise unit tangent of a circle about c at p; zero at the centre.
Vec2 ccw_tangent(Vec2 c, Vec2 p) {
  // Turning the radius a quarter turn to the left gives the tangent: for a centre at the origin
  // and p at (5, 0) the result is (0, 1).
  const Vec2 r = p - c;
  const double len = geom::length(r);
  return len > 1e-9 ? Vec2{-r.y / len, r.x / len} : Vec2{0, 0};
}

double angle_of(Vec2 c, Vec2 p) { return geom::normalize_angle(std::atan2(p.y - c.y, p.x - c.x)); }

// A zero span counts as a full turn.
double span_limit(double x) { return x > 1e-14 ? x + 1e-12 : geom::kTau + 1e-12; }

bool is_line_arc_or_circle(const doc::EntityKind& k) {
  return k.get_if<doc::Line>() || k.get_if<doc::Arc>() || k.get_if<doc::Circle>();
}

// The base must hold a line or a circle; with None the std::get below would throw.
geom::TangentCurve tangent_target(const FilletBase& b) {
  if (const auto* l = std::get_if<FilletBase::Line>(&b.v)) return geom::TangentLine{l->p0, l->p1};
  const auto& c = std::get<FilletBase::Circle>(b.v);
  return geom::CircleGeom{c.center, c.radius};
}

std::vector<Vec2> base_crossings(const FilletBase& a, const FilletBase& b) {
  const auto* la = std::get_if<FilletBase::Line>(&a.v);
  const auto* lb = std::get_if<FilletBase::Line>(&b.v);
  const auto* ca = std::get_if<FilletBase::Circle>(&a.v);
  const auto* cb = std::get_if<FilletBase::Circle>(&b.v);
  std::vector<Vec2> out;
  if (la && lb) {
    if (auto hit = geom::line_intersection(la->p0, la->p1, lb->p0, lb->p1)) out.push_back(hit->point);
  } else if (ca && cb) {
    // Arcs take part as full circles, so a crossing may lie off the drawn arc.
    // fillet_trim_to_point() then lengthens the arc to reach it.
    out = geom::circle_circle_intersections({ca->center, ca->radius}, {cb->center, cb->radius});
  } else {
    // Exactly one of the two is a line here, provided neither base is None; otherwise a null
    // pointer would be dereferenced.
    const FilletBase::Line& l = la ? *la : *lb;
    const FilletBase::Circle& c = ca ? *ca : *cb;
    for (const geom::CircleHit& h : geom::line_circle_intersections({l.p0, l.p1}, {c.center, c.radius}))
      out.push_back(h.point);
  }
  return out;
}

}  // namespace

CommandError locked_object_error() { return CommandError::message("The object is on a locked layer."); }

// Turns either form of setting into a distance along each side. u and v must be unit vectors,
// since their dot product is taken as the cosine of the corner angle.
std::expected<std::pair<double, double>, CommandError> chamfer_angle_distances(const ChamferSpec& setting, Vec2 u,
                                                                               Vec2 v) {
  if (const auto* d = std::get_if<ChamferSpec::Distances>(&setting.v)) return std::pair{d->d1, d->d2};
  const auto& la = std::get<ChamferSpec::LengthAngle>(setting.v);
  // Rounding can push the dot product of parallel unit vectors just past 1, where acos gives NaN;
  // the clamp prevents that.
  const double theta = std::acos(std::clamp(geom::dot(u, v), -1.0, 1.0));
  // The corner, the chamfer angle and the far angle form a triangle, so the far angle is pi minus
  // gamma and has the same sine as gamma.
  const double gamma = la.angle + theta;
  const CommandError misfit = CommandError::message("The chamfer angle does not fit this corner.");
  // Written as a negated test so that NaN is refused too. At a right-angled corner a chamfer angle
  // of 90 degrees or more leaves no triangle.
  if (!(gamma < 3.141592652589793) || std::abs(std::sin(gamma)) < 1e-12) return std::unexpected(misfit);
  // Law of sines. Length 1 and 45 degrees at a right-angled corner give gamma 135 degrees and d2 =
  // 1; with 30 degrees d2 is about 0.577.
  const double d2 = la.length * std::sin(la.angle) / std::sin(gamma);
  if (!std::isfinite(d2) || d2 < 0) return std::unexpected(misfit);
  return std::pair{la.length, d2};
}

FilletBase fillet_base_of(const doc::EntityKind& k, Vec2 pick) {
  if (const auto* l = k.get_if<doc::Line>()) {
    // Too short to have a usable direction, so it yields None.
    if (geom::length(xy(l->b) - xy(l->a)) <= 1e-9) return {};
    return {FilletBase::Line{xy(l->a), xy(l->b)}};
  }
  if (const auto* c = k.get_if<doc::Circle>()) return {FilletBase::Circle{xy(c->center), std::abs(c->radius)}};
  if (const auto* a = k.get_if<doc::Arc>()) return {FilletBase::Circle{xy(a->center), std::abs(a->radius)}};
  if (const auto* pl = k.get_if<doc::LwPolyline>()) {
    const std::vector<geom::Segment> segs = geom::polyline_segments({pl->vertices, pl->closed});
    // A polyline is represented by the single segment nearest the pick, either as its line or as
    // the circle under its arc.
    const std::optional<std::size_t> nearest = nearest_segment(segs, pick);
    if (!nearest) return {};
    const geom::Segment* best = &segs[*nearest];
    if (const auto* line = std::get_if<geom::LineGeom>(best)) return {FilletBase::Line{line->start, line->end}};
    const geom::ArcGeom& arc = std::get<geom::ArcSegment>(*best).arc;
    return {FilletBase::Circle{arc.center, std::abs(arc.radius)}};
  }
  const doc::RayLine* ray = k.get_if<doc::Ray>();
  if (!ray) ray = k.get_if<doc::XLine>();
  // The second point is base plus direction, so the carrier has a direction but says nothing of
  // where the ray ends.
  if (ray) return {FilletBase::Line{xy(ray->base), xy(ray->base) + xy(ray->dir)}};
  return {};
}

Vec2 fillet_tangent_point(const FilletBase& base, const geom::CircleGeom& circle) {
  const Vec2 f = circle.center;
  if (const auto* l = std::get_if<FilletBase::Line>(&base.v)) {
    const Vec2 d = l->p1 - l->p0;
    const double q = geom::dot(d, d);
    // Foot of the perpendicular from the circle's centre, which may fall outside p0 to p1. A line
    // without length gives p0.
    const double t = q <= 1e-18 ? 0.0 : geom::projection_ratio(f - l->p0, d);
    return l->p0 + d * t;
  }
  if (const auto* c = std::get_if<FilletBase::Circle>(&base.v)) {
    const Vec2 r = f - c->center;
    const double len = geom::length(r);
    // Concentric circles have no line of centres, so the x axis is used.
    const Vec2 u = len <= 1e-9 ? Vec2{1, 0} : r * (1.0 / len);
    const Vec2 a = c->center + u * c->radius;
    const Vec2 b = c->center - u * c->radius;
    // Picks the end of the diameter whose distance from f matches the radius. For a base of radius
    // 5, a circle of radius 2 centred 7 away touches at a, while one of radius 8 centred 3 away
    // encloses the base and touches at b.
    return std::abs(geom::length(b - f) - circle.radius) < std::abs(geom::length(a - f) - circle.radius) ? b : a;
  }
  return f;
}

// Cuts or lengthens an object to end at t, keeping the side of the pick, and reports the direction
// of travel into t. Unsupported kinds give nullopt; a result without geometry means the object is
// left as it is.
std::optional<FilletTrim> fillet_trim_to_point(const doc::EntityKind& k, Vec2 pick, Vec2 t) {
  if (const auto* l = k.get_if<doc::Line>()) {
    const Vec2 a = xy(l->a), b = xy(l->b), dir = pick - t;
    // The end lying further towards the pick is kept. For a line from -10 to 0 with the pick at -5
    // and t at -1, the products are 36 and -4, so the end at -10 stays.
    const double pa = geom::dot(a - t, dir), pb = geom::dot(b - t, dir);
    const bool keep_b = pa < pb || std::isnan(pa) || std::isnan(pb);
    const Vec2 kept = keep_b ? b : a;
    const double len = geom::length(t - kept);
    if (len <= 1e-9) return FilletTrim{};
    // The order of the ends is preserved, so the line keeps its direction. The result lies at z =
    // 0.
    doc::Line cut = keep_b ? doc::Line{{t.x, t.y, 0}, {b.x, b.y, 0}} : doc::Line{{a.x, a.y, 0}, {t.x, t.y, 0}};
    return FilletTrim{doc::EntityKind(cut), (t - kept) * (1.0 / len)};
  }
  // A full circle has no end to move, so it stays whole.
  if (k.get_if<doc::Circle>()) return FilletTrim{};
  const auto* arc = k.get_if<doc::Arc>();
  if (!arc) return std::nullopt;
  const Vec2 c = xy(arc->center);
  const double s = geom::normalize_angle(arc->start), e = geom::normalize_angle(arc->end);
  const double ta = angle_of(c, t), pa = angle_of(c, pick);
  // Measured from the arc's start, so crossing the zero angle does no harm: from 350 to 20 degrees
  // the span is 30, and a point at 10 degrees lies 20 along it.
  const double span = geom::normalize_angle(e - s), dt = geom::normalize_angle(ta - s),
               dp = geom::normalize_angle(pa - s);
  double ns = s, ne = e;
  bool along_ccw;  // the kept part runs counter-clockwise into t
  if (dt <= span_limit(span) || geom::kTau - dt < 1e-12) {
    // On the arc: keep the part towards the pick. A tangent point on the start itself
    // keeps the whole arc, travelled from its end back to that start.
    if (dt > 1e-14 && (dp <= dt + 1e-12 || geom::kTau - dp < 1e-12)) {
      // The pick lies before t, so the end moves. An arc from 0 to 90 degrees with t at 60 and the
      // pick at 30 becomes 0 to 60.
      ne = ta;
      along_ccw = true;
    } else {
      // With the pick at 80 instead, the same arc becomes 60 to 90.
      ns = ta;
      along_ccw = false;
    }
  } else {
    // t is off the arc, so the nearer end is extended to it. For an arc from 0 to 90 degrees and t
    // at 100, the gaps are 260 and 10, and the end moves to 100.
    double gap_start = geom::normalize_angle(s - ta), gap_end = geom::normalize_angle(ta - e);
    if (gap_start <= 1e-14) gap_start = geom::kTau;
    if (gap_end <= 1e-14) gap_end = geom::kTau;
    if (gap_start < gap_end) {
      ns = ta;
      along_ccw = false;
    } else {
      ne = ta;
      along_ccw = true;
    }
  }
  const Vec2 tan = ccw_tangent(c, t);
  const doc::Arc cut{{c.x, c.y, 0}, std::abs(arc->radius), geom::normalize_angle(ns), geom::normalize_angle(ne)};
  // When the kept part starts at t, travel into t runs clockwise, so the tangent is reversed.
  return FilletTrim{doc::EntityKind(cut), along_ccw ? tan : tan * -1.0};
}

// The new piece takes the source's common properties and goes into the source's space.
std::expected<doc::Handle, CommandError> add_piece_like(Session& session, const doc::Entity& source,
                                                        doc::EntityKind geometry) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::optional<doc::Space> space = doc::space_of_entity(*slot->drawing, source.handle);
  // Falls back to the space being worked in: the named layout if there is one, otherwise model
  // space.
  if (!space) {
    const std::optional<std::string> layout = current_space(session);
    space = layout ? doc::Space::paper(*layout) : doc::Space::model();
  }
  return add_entity_to_space(session, *space, source.common, std::move(geometry));
}

// Finds the carriers, then the meeting or tangent points, then the cuts, and only then edits the
// drawing. Returns the new arc's handle, or an empty optional when the objects meet in a sharp
// corner.
std::expected<std::optional<doc::Handle>, CommandError> fillet_two_objects(Session& session, doc::Handle h1, Vec2 p1,
                                                                           doc::Handle h2, Vec2 p2, double radius) {
  if (entity_is_locked(session, h1) || entity_is_locked(session, h2)) return std::unexpected(locked_object_error());
  auto e1 = require_current_entity(session, h1);
  if (!e1) return std::unexpected(e1.error());
  auto e2 = require_current_entity(session, h2);
  if (!e2) return std::unexpected(e2.error());
  auto curved = [](const doc::EntityKind& k) { return k.get_if<doc::Ellipse>() || k.get_if<doc::Spline>(); };
  // Must come before the kind check below, which would refuse these. The radius and same-object
  // checks further down do not run on this path.
  if (curved(e1->kind) || curved(e2->kind)) return fillet_spline_or_ellipse(session, h1, p1, h2, p2, radius, *e1, *e2);
  const FilletBase b1 = fillet_base_of(e1->kind, p1);
  const FilletBase b2 = fillet_base_of(e2->kind, p2);
  // fillet_base_of() also gives a carrier for polylines, rays and construction lines, so the kind
  // itself has to be tested as well.
  const auto usable = [](const doc::EntityKind& k, const FilletBase& b) {
    return is_line_arc_or_circle(k) && !std::holds_alternative<FilletBase::None>(b.v);
  };
  if (!usable(e1->kind, b1) || !usable(e2->kind, b2)) return std::unexpected(fillet_kinds_error());
  if (h1 == h2) return std::unexpected(CommandError::message("Cannot fillet an object to itself."));
  // Also refused: a radius that is not a finite number, which no tangent circle has.
  if (!std::isfinite(radius) || radius < 0)
    return std::unexpected(CommandError::message("The fillet radius must be zero or more."));
  // A radius of zero means no arc: both objects are cut or lengthened to their crossing.
  const bool corner = radius <= 1e-12;
  Vec2 t1, t2;
  geom::CircleGeom circle;
  if (corner) {
    // Circles can cross twice, and the two pick points decide which crossing is used.
    std::optional<Vec2> c = nearest_point_to_two(base_crossings(b1, b2), p1, p2);
    if (!c) return std::unexpected(CommandError::message("The objects do not intersect."));
    t1 = t2 = *c;
  } else {
    std::optional<geom::CircleGeom> found =
        geom::tangent_tangent_radius_circle({tangent_target(b1), p1}, {tangent_target(b2), p2}, radius);
    if (!found) return std::unexpected(CommandError::message("Radius is too large."));
    circle = *found;
    t1 = fillet_tangent_point(b1, circle);
    t2 = fillet_tangent_point(b2, circle);
  }
  // Both cuts are worked out before either is written, so an unsupported kind is refused with the
  // drawing unchanged.
  const std::optional<FilletTrim> cut1 = fillet_trim_to_point(e1->kind, p1, t1);
  const std::optional<FilletTrim> cut2 = fillet_trim_to_point(e2->kind, p2, t2);
  if (!cut1 || !cut2) return std::unexpected(fillet_kinds_error());
  for (auto [h, cut] : {std::pair{h1, &*cut1}, std::pair{h2, &*cut2}})
    if (cut->geometry)
      if (auto r = active_doc_set_entity_geometry(session, h, *cut->geometry); !r) return std::unexpected(r.error());
  if (corner) return std::optional<doc::Handle>{};
  // The arc needs the direction of travel into each tangent point as well as the points
  // themselves, which is why the trims report it.
  const doc::Arc arc = fillet_arc_from_tangent_points(t1, t2, circle.center, cut1->direction, cut2->direction, radius);
  // The arc takes its properties and space from the first object picked.
  auto added = add_piece_like(session, *e1, arc);
  if (!added) return std::unexpected(added.error());
  return std::optional<doc::Handle>{*added};
}

}  // namespace quodra::engine
