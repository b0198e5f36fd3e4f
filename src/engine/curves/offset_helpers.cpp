// Through distances, offset sides and spline/ellipse offsets towards a point, the part
// of a chain between two lengths, and OFFSET's option flags.
#include "engine/curves/offset_helpers.h"

#include <algorithm>
#include <cmath>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/detail/numbers.h"
#include "engine/session/session.h"
#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/ellipse.h"
#include "geom/offset/curve_offset.h"
#include "geom/spline_eval.h"
#include "geom/spline_nearest.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// The cross product divided by the length of dir is the perpendicular distance: a at the origin,
// dir (3, 4) and p (5, 0) give |3·0 − 4·5| / 5 = 4. A direction no longer than 1e-9 has no usable
// line, so the distance to a is taken.
double infinite_line_distance(Vec2 a, Vec2 dir, Vec2 p) {
  const double len = geom::length(dir);
  if (!(len * len > 1e-18)) return geom::length(p - a);
  return std::abs(geom::cross(dir, p - a)) / len;
}

geom::EllipseGeom ellipse_geom(const doc::Ellipse& e) {
  return {e.center.xy(), e.major.xy(), e.ratio, e.start, e.end};
}

// The foot point and unit tangent of the curve nearest the point.
struct Foot {
  Vec2 point;
  Vec2 tangent;
};

std::optional<Foot> spline_foot(const geom::Spline& s, Vec2 p) {
  std::optional<double> t = geom::spline_nearest_param(s, p);
  if (!t) return std::nullopt;
  return Foot{geom::spline_point_at(s, *t), geom::spline_tangent_at(s, *t)};
}

// The parameter range is widened to a full turn, so the foot of an elliptical arc may lie on the
// part that is not drawn.
std::optional<Foot> ellipse_foot(const doc::Ellipse& e, Vec2 p) {
  geom::EllipseGeom whole = ellipse_geom(e);
  whole.start_param = 0;
  whole.end_param = geom::kTau;
  std::optional<double> t = geom::ellipse_closest_param(whole, p);
  if (!t) return std::nullopt;
  return Foot{geom::ellipse_point(whole, *t), geom::unit_or_zero(geom::ellipse_derivative(whole, *t))};
}

// The side is the sign of the cross product: tangent (1, 0) and a point 2 above the foot give +1,
// left. A point on the curve or a zero tangent gives 0, which counts as right.
double foot_side(const Foot& f, Vec2 p) { return geom::cross(f.tangent, p - f.point) > 0 ? 1.0 : -1.0; }

double segment_exact_distance(const geom::Segment& s, Vec2 p) {
  if (const auto* l = std::get_if<geom::LineGeom>(&s)) {
    const Vec2 d = l->end - l->start;
    const double len2 = geom::dot(d, d);
    if (!(len2 > 1e-18)) return geom::length(p - l->start);
    // Clamping keeps the nearest point on the segment, so a point beyond an end is measured to
    // that end.
    const double t = std::clamp(geom::projection_ratio(p - l->start, d), 0.0, 1.0);
    return geom::length(p - (l->start + d * t));
  }
  return geom::length(p - geom::arc_closest_point(std::get<geom::ArcSegment>(s).arc, p));
}

// Unlike segment_exact_distance, this measures to the infinite line or the whole circle that
// carries the segment.
double segment_carrier_distance(const geom::Segment& s, Vec2 p) {
  if (const auto* l = std::get_if<geom::LineGeom>(&s)) return infinite_line_distance(l->start, l->end - l->start, p);
  const geom::ArcGeom& a = std::get<geom::ArcSegment>(s).arc;
  return std::abs(geom::length(p - a.center) - a.radius);
}

// The bounded distances pick the nearest pieces, then the carriers give the answer. For a corner
// at (10, 0) with legs to (0, 0) and (10, 10), the point (13, −4) is 5 from both legs; their lines
// are 4 and 3 away, so the result is 4.
std::optional<double> polyline_through_distance(const doc::LwPolyline& pl, Vec2 p) {
  const std::vector<geom::Segment> segs = geom::polyline_segments({pl.vertices, pl.closed});
  if (segs.empty()) return std::nullopt;
  std::vector<double> exact;
  exact.reserve(segs.size());
  for (const geom::Segment& s : segs) exact.push_back(segment_exact_distance(s, p));
  const double m = *std::min_element(exact.begin(), exact.end());
  double best = -1;
  // Two legs meeting at the nearest corner may differ by rounding, so the tie margin has a fixed
  // part and one that grows with the distance.
  for (std::size_t i = 0; i < segs.size(); ++i)
    if (exact[i] <= m + (1 + m) * 1e-9) best = std::max(best, segment_carrier_distance(segs[i], p));
  return finite_or_none(best);
}

}  // namespace

std::optional<double> through_point_distance(const doc::EntityKind& g, Vec2 p) {
  if (const auto* l = g.get_if<doc::Line>()) return finite_or_none(infinite_line_distance(l->a.xy(), l->b.xy() - l->a.xy(), p));
  if (const auto* r = g.get_if<doc::Ray>()) return finite_or_none(infinite_line_distance(r->base.xy(), r->dir.xy(), p));
  if (const auto* x = g.get_if<doc::XLine>()) return finite_or_none(infinite_line_distance(x->base.xy(), x->dir.xy(), p));
  // The absolute value makes inside and outside alike: radius 5 with a point 2 from the center
  // gives 3. The side has to be found separately.
  if (const auto* c = g.get_if<doc::Circle>()) return finite_or_none(std::abs(geom::length(p - c->center.xy()) - c->radius));
  if (const auto* a = g.get_if<doc::Arc>()) return finite_or_none(std::abs(geom::length(p - a->center.xy()) - a->radius));
  if (const auto* e = g.get_if<doc::Ellipse>()) {
    std::optional<Foot> f = ellipse_foot(*e, p);
    return f ? finite_or_none(geom::length(p - f->point)) : std::nullopt;
  }
  if (const auto* s = g.get_if<doc::Spline>()) {
    std::optional<Foot> f = spline_foot(*s, p);
    return f ? finite_or_none(geom::length(p - f->point)) : std::nullopt;
  }
  if (const auto* pl = g.get_if<doc::LwPolyline>()) return polyline_through_distance(*pl, p);
  return std::nullopt;
}

std::optional<double> offset_signed_distance(const doc::EntityKind& g, double d, Vec2 p) {
  std::optional<Foot> f;
  if (const auto* s = g.get_if<doc::Spline>()) f = spline_foot(*s, p);
  else if (const auto* e = g.get_if<doc::Ellipse>()) f = ellipse_foot(*e, p);
  // Kinds other than spline and ellipse never set f, so they leave here together with a failed
  // search.
  if (!f) return std::nullopt;
  return d * foot_side(*f, p);
}

std::optional<geom::Spline> offset_spline_toward(const geom::Spline& spline, double d, Vec2 p) {
  std::optional<Foot> f = spline_foot(spline, p);
  if (!f) return std::nullopt;
  // The point supplies the side and d the size, so d is expected to be positive. The tolerance
  // scales with it: d = 10 gives 5e-4.
  return geom::spline_offset(spline, d * foot_side(*f, p), d * 5e-5);
}

std::optional<geom::Spline> offset_ellipse_toward(const doc::Ellipse& ellipse, double d, Vec2 p) {
  std::optional<Foot> f = ellipse_foot(ellipse, p);
  if (!f) return std::nullopt;
  // The side is judged on the whole ellipse, but the offset gets the arc's own parameter range; a
  // point past the arc's ends can still choose a side.
  return geom::ellipse_offset(ellipse_geom(ellipse), d * foot_side(*f, p), d * 5e-5);
}

// s holds the length before the current segment, and a to b is mapped to fractions t0 to t1 of
// each segment it overlaps. For two 10-long lines along x with a = 4 and b = 15, the first gives
// 0.4 to 1 and the second 0 to 0.5, so the vertices are x = 4, 10 and 15.
std::vector<geom::PolyVertex> segments_sub_polyline(const std::vector<geom::Segment>& segments, double a, double b) {
  std::vector<geom::PolyVertex> out;
  double s = 0;
  for (const geom::Segment& seg : segments) {
    const double len = geom::segment_length(seg);
    // Segments without length would divide by zero below, and they add nothing to s.
    if (!(len > 1e-15)) continue;
    // The margins keep a cut that falls on a joint from adding a sliver of the neighboring
    // segment.
    if (s < b - 1e-12 && s + len > a + 1e-12) {
      const double t0 = std::clamp((a - s) / len, 0.0, 1.0);
      const double t1 = std::clamp((b - s) / len, 0.0, 1.0);
      double bulge = 0;
      if (const auto* arc = std::get_if<geom::ArcSegment>(&seg)) {
        double sweep = geom::arc_sweep(arc->arc.start_angle, arc->arc.end_angle);
        // An arc whose start and end angles coincide is taken as a full circle.
        if (sweep <= geom::kSweepTol) sweep = geom::kTau;
        // A bulge is the tangent of a quarter of the arc's angle, negative when clockwise. Half of
        // a counterclockwise semicircle covers π/2, so the bulge is tan(π/8), about 0.414.
        bulge = std::tan(sweep * (t1 - t0) / 4) * (arc->ccw ? 1.0 : -1.0);
      }
      const Vec2 p0 = geom::segment_point_at(seg, t0);
      // A vertex carries the bulge of the piece that leaves it. The previous end was pushed with
      // bulge 0, so a piece that starts there fills it in; after a gap a new vertex is added
      // instead.
      if (!out.empty() && geom::length(out.back().p - p0) <= 1e-9)
        out.back().bulge = bulge;
      else
        out.push_back({p0, bulge, 0, 0});
      out.push_back({geom::segment_point_at(seg, t1), 0, 0, 0});
    }
    s += len;
  }
  return out;
}

std::pair<bool, bool> offset_option_flags(const Session& session) {
  const bool erase = session.settings.offseterase;
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return {erase, false};
  const doc::HeaderValue* v = doc::header_var(doc->drawing->header, "OFFSETLAYER");
  std::optional<std::int64_t> n = v ? doc::header_value_as_int(*v) : std::nullopt;
  // A missing variable or one that cannot be read as an integer counts as off.
  return {erase, n && *n != 0};
}

}  // namespace quodra::engine
