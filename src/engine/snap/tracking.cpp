// Tracking paths, the tracked point, and point acquisition for tracking.
#include "engine/snap/tracking.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/detail/numbers.h"
#include "engine/pick/curves.h"
#include "engine/pick/nearest_candidate.h"
#include "engine/snap/curve_eval.h"
#include "engine/snap/ortho_grid.h"
#include "engine/snap/osnap_modes.h"
#include "geom/arc.h"
#include "geom/curve_geometry.h"

namespace quodra::engine {

namespace {

using geom::Vec2;
constexpr double kFullTurn = 6.283185307178586;

// The suspend bit overrides every mode bit, so all mode tests should go through here. A combined
// mask in bit answers true when at least one of its modes is on.
bool has(std::uint32_t modes, std::uint32_t bit) { return (modes & bit) && !(modes & kOsnapSuspended); }
// Comparison tolerance that grows with the distance from the origin, because rounding error in a
// coordinate does too. It is 1e-9 at the origin and about 0.001 at a distance of 1e6.
double tol(Vec2 p) { return (geom::length(p) + 1) * 1e-9; }

Vec2 ellipse_at(const TrackEllipse& e, double t) {
  return ellipse_point_eval(e.center, e.major, e.ratio, t);
}

// Measures both the arc's end and the angle counter-clockwise from start, so an arc that crosses
// zero needs no special case. With start 0 and end pi/2, the angle pi is outside and pi/4 is not.
// Both arc ends count as on the arc, within 1e-12.
bool outside_arc(double angle, double start, double end) {
  const double sweep = normalize_angle(end - start), r = normalize_angle(angle - start);
  // A sweep of nearly zero is read as a full circle. The limit then exceeds a whole turn, so
  // nothing counts as outside.
  const double limit = sweep > 1e-14 ? sweep + 1e-12 : 2 * std::numbers::pi + 1e-12;
  return r > limit && 2 * std::numbers::pi - r >= 1e-12;
}

bool on_segment(const geom::Segment& s, Vec2 x) {
  Vec2 q;
  if (const auto* l = std::get_if<geom::LineGeom>(&s)) q = geom::line_closest_point(*l, x);
  else q = geom::arc_closest_point(std::get<geom::ArcSegment>(s).arc, x);
  return geom::length(q - x) <= tol(x);
}

Vec2 nearest_on(const geom::Segment& s, Vec2 p) {
  if (const auto* l = std::get_if<geom::LineGeom>(&s)) return geom::line_closest_point(*l, p);
  return geom::arc_closest_point(std::get<geom::ArcSegment>(s).arc, p);
}

// Ellipses and splines answer false, which keeps them out of parallel and apparent-intersection
// acquisition and out of the nearest-entity searches below.
bool is_reference(const Curve& c) {
  return std::holds_alternative<geom::Segment>(c) || std::holds_alternative<geom::CircleGeom>(c) ||
         std::holds_alternative<InfiniteLine>(c);
}

// A path that passed the cursor test in resolve_tracking. The pointer borrows from that function's
// path list, so the list must not grow or be reordered while these entries are in use.
struct NearPath {
  const TrackingPath* path;
  Vec2 point;
  double distance;
};

}  // namespace

// Turns the drawing settings into the angle lists and switches that the rest of the tracking code
// reads. Four bits of polarFlags matter here: 1 asks for angles relative to the last one, 2
// applies the polar list to acquired points, 4 adds the extra angles and 8 makes acquisition wait
// for Shift.
TrackingConfig tracking_config(const Settings& s, double base_angle, bool relative_available, double last_angle) {
  TrackingConfig c;
  const std::vector<double> extra = (s.polarFlags & 4) ? s.polaraddang : std::vector<double>{};
  // Built even when relative polar is chosen, because the tracking angles below use the absolute
  // list and must not turn with the last angle.
  const std::vector<double> absolute = polar_angle_list(s.polarang, extra, base_angle);
  if (relative_available && std::isfinite(last_angle) && (s.polarFlags & 1)) {
    c.polar_angles = polar_angle_list(s.polarang, extra, last_angle);
    c.relative = true;
  } else {
    c.polar_angles = absolute;
  }
  // Without bit 2, acquired points track in the four fixed directions 0, 90, 180 and 270 degrees,
  // which base_angle does not rotate.
  c.tracking_angles = (s.polarFlags & 2) ? absolute
                                         : std::vector<double>{0, std::numbers::pi / 2, std::numbers::pi,
                                                               3 * std::numbers::pi / 2};
  // This clears the polar rays from the base point only. The tracking angles were filled in
  // before, so acquired points keep theirs when polar mode is off or ortho is on.
  if (!s.polarmode || s.orthomode) c.polar_angles.clear();
  c.modes = s.osmode;
  c.otrack = s.otrack;
  c.shift_acquire = s.polarFlags & 8;
  return c;
}

// Gate for geometry built from user curves. A zero direction, which extension_paths produces for
// coincident points, is refused here, as are NaN values, tiny radii and the empty alternative.
bool track_geom_is_valid(const TrackGeom& g) {
  return std::visit(
      [](const auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, TrackRay>) return geom::is_finite(v.origin) && geom::is_finite(v.dir) && !(v.dir == Vec2{});
        else if constexpr (std::is_same_v<T, TrackLine>) return geom::is_finite(v.point) && geom::is_finite(v.dir) && !(v.dir == Vec2{});
        else if constexpr (std::is_same_v<T, TrackCircle>) return geom::is_finite(v.center) && std::isfinite(v.radius) && v.radius > 1e-9;
        else if constexpr (std::is_same_v<T, TrackEllipse>)
          return geom::is_finite(v.center) && geom::is_finite(v.major) && geom::length(v.major) > 1e-9 &&
                 std::isfinite(v.ratio) && v.ratio > 1e-9 && v.ratio <= 1e9;
        else return false;
      },
      g);
}

// Checks extent only: p is assumed to lie on the underlying line, circle or ellipse already, and
// its distance from it is not tested. Callers pass a projection or a crossing.
bool track_geom_contains(const TrackGeom& g, Vec2 p) {
  return std::visit(
      [&](const auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        // The small negative allowance keeps a point at the ray's origin from being lost to
        // rounding.
        if constexpr (std::is_same_v<T, TrackRay>) return geom::dot(p - v.origin, v.dir) >= -1e-9;
        else if constexpr (std::is_same_v<T, TrackLine>) return true;
        else if constexpr (std::is_same_v<T, TrackCircle>) {
          // With arc set, start and end describe the source curve, and the path is the part that
          // continues it. For a source arc from 0 to pi/2, a point at pi is on the path while one
          // at pi/4 is not.
          if (!v.arc) return true;
          return outside_arc(normalize_angle(std::atan2(p.y - v.center.y, p.x - v.center.x)), v.start, v.end);
        } else if constexpr (std::is_same_v<T, TrackEllipse>) {
          if (!v.arc) return true;
          const double a = geom::length(v.major);
          const Vec2 u = a < 1e-9 ? Vec2{} : v.major / a, d = p - v.center;
          // Ellipse limits are curve parameters, not polar angles, so each axis component is
          // divided by its own half length first. With half axes 2 and 1, the offset (1.414,
          // 0.707) has a polar angle near 26.6 degrees but gives the parameter 45 degrees.
          const double ang = normalize_angle(std::atan2(geom::cross(u, d) / std::max(v.ratio * a, 1e-9), geom::dot(u, d) / a));
          return outside_arc(ang, v.start, v.end);
        } else {
          return false;
        }
      },
      g);
}

std::optional<Vec2> track_geom_nearest_point(const TrackGeom& g, Vec2 p) {
  std::optional<Vec2> q = std::visit(
      [&](const auto& v) -> std::optional<Vec2> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, TrackRay>) {
          // The dot product is a distance along the ray only because dir has unit length; code
          // that builds rays and lines must keep it so.
          const double t = geom::dot(p - v.origin, v.dir);
          // A cursor behind the origin gets no point instead of being clamped to the origin. The
          // negated comparison also rejects NaN.
          if (!(t > 0)) return std::nullopt;
          return v.origin + v.dir * t;
        } else if constexpr (std::is_same_v<T, TrackLine>) {
          return v.point + v.dir * geom::dot(p - v.point, v.dir);
        } else if constexpr (std::is_same_v<T, TrackCircle>) {
          const Vec2 d = p - v.center;
          const double len = geom::length(d);
          // At the centre every point of the circle is equally near, so there is no direction to
          // project along.
          if (len <= 1e-9) return std::nullopt;
          return v.center + d * (v.radius / len);
        } else if constexpr (std::is_same_v<T, TrackEllipse>) {
          const geom::EllipseGeom e{v.center, v.major, v.ratio, 0, geom::kTau};
          // The sampled closest point only supplies a starting parameter. The loop below refines
          // it, so the result is not limited to the sampling step of a thousandth of the major
          // axis length.
          const Vec2 start = geom::ellipse_closest_point(e, p, geom::length(v.major) * 0.001);
          const double a = geom::length(v.major);
          const Vec2 u = v.major / a, d = start - v.center;
          double t = std::atan2(geom::cross(u, d) / std::max(v.ratio * a, 1e-9), geom::dot(u, d) / a);
          const Vec2 minor{-v.major.y * v.ratio, v.major.x * v.ratio};
          for (int i = 0; i < 8; ++i) {
            const Vec2 P = ellipse_at(v, t), D = ellipse_derivative_eval(minor, v.major, t);
            // Newton's method on the condition that the tangent is perpendicular to the line from
            // the cursor. The second derivative of an ellipse point is the negated offset from the
            // centre, hence the subtraction in fp. A vanishing slope or a non-finite step ends the
            // loop with the last good parameter.
            const double f = geom::dot(D, P - p), fp = geom::dot(D, D) - geom::dot(P - v.center, P - p);
            if (std::fabs(fp) < 1e-300) break;
            const double nt = t - f / fp;
            if (!std::isfinite(nt)) break;
            t = nt;
          }
          return ellipse_at(v, t);
        } else {
          return std::nullopt;
        }
      },
      g);
  // For an extension, the projection onto the full curve may fall on the source arc itself. The
  // answer is then no point, not the nearer arc end.
  if (!q || !geom::is_finite(*q) || !track_geom_contains(g, *q)) return std::nullopt;
  return q;
}

// Gives a path as segments that the intersection routine accepts. A ray or line becomes a piece
// one direction vector long that stands for its whole carrier, and a circle is always a full turn.
// Crossings found with these must therefore be cut back with track_geom_contains.
std::vector<geom::Segment> track_geom_segments(const TrackGeom& g) {
  std::vector<geom::Segment> out;
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, TrackRay>) out.emplace_back(geom::LineGeom{v.origin, v.origin + v.dir});
        else if constexpr (std::is_same_v<T, TrackLine>) out.emplace_back(geom::LineGeom{v.point, v.point + v.dir});
        else if constexpr (std::is_same_v<T, TrackCircle>)
          out.emplace_back(geom::ArcSegment{geom::ArcGeom{v.center, std::fabs(v.radius), 0, kFullTurn}, true});
        else if constexpr (std::is_same_v<T, TrackEllipse>) {
          geom::EllipseGeom e{v.center, v.major, v.ratio, 0, geom::kTau};
          // Swapping the parameters samples the remainder of the ellipse, from the source's end
          // round to its start.
          if (v.arc) e.start_param = v.end, e.end_param = v.start;
          // An ellipse becomes a chain of short pieces. A crossing has to be checked against the
          // piece it came from, since the extension of a piece beyond its ends is not part of the
          // ellipse.
          for (geom::Segment& s : segments_between_points(geom::ellipse_points(e, geom::length(v.major) * 0.001)))
            out.push_back(std::move(s));
        }
      },
      g);
  return out;
}

// Lists the paths in a fixed order: polar rays first, then those of each acquired point in
// acquisition order. The searches that return the first match, and ties between equal distances,
// depend on this order.
std::vector<TrackingPath> tracking_paths(const std::vector<AcquiredPoint>& acquired, const TrackingConfig& c,
                                         std::optional<Vec2> base) {
  std::vector<TrackingPath> out;
  // Polar and parallel paths start at the base point, so neither exists without a finite one.
  const bool base_ok = base && geom::is_finite(*base);
  if (base_ok)
    for (double a : c.polar_angles)
      out.push_back({TrackRay{*base, {std::cos(a), std::sin(a)}}, c.relative ? "Relative Polar" : "Polar", *base,
                     PathKind::Polar});
  for (const AcquiredPoint& ap : acquired) {
    if (const auto* s = std::get_if<AcquiredSnapPoint>(&ap)) {
      if (c.otrack)
        for (double a : c.tracking_angles)
          out.push_back({TrackRay{s->point, {std::cos(a), std::sin(a)}}, s->label, s->point, PathKind::Tracking});
      // Extension paths depend on their own snap mode and not on otrack. Two geometries are
      // possible because two curves may meet at the acquired end.
      if (has(c.modes, kOsnapExtension))
        for (const TrackGeom* g : {&s->first, &s->second})
          if (!std::holds_alternative<std::monostate>(*g)) out.push_back({*g, "Extension", s->point, PathKind::Extension});
    } else if (const auto* p = std::get_if<AcquiredParallel>(&ap)) {
      if (base_ok && has(c.modes, kOsnapParallel)) {
        // A ray covers one side only, so a pair of opposite rays lets the cursor track on either
        // side of the base point.
        out.push_back({TrackRay{*base, p->dir}, "Parallel", *base, PathKind::Parallel});
        out.push_back({TrackRay{*base, -p->dir}, "Parallel", *base, PathKind::Parallel});
      }
    } else if (const auto* t = std::get_if<TempTrackPoint>(&ap)) {
      // Temporary points were placed explicitly, so they track even while otrack is off.
      for (double a : c.tracking_angles)
        out.push_back({TrackRay{t->point, {std::cos(a), std::sin(a)}}, "Temporary track point", t->point, PathKind::Tracking});
    } else if (const auto* r = std::get_if<AcquiredApparent>(&ap)) {
      if (has(c.modes, kOsnapApparent))
        out.push_back({r->geometry, "Apparent Intersection", r->pick, PathKind::ApparentIntersection});
    }
  }
  // Runs last so that every kind of path is filtered in one place. Later code can then rely on
  // non-zero directions and finite origins.
  std::erase_if(out, [](const TrackingPath& p) { return !track_geom_is_valid(p.geometry) || !geom::is_finite(p.origin); });
  return out;
}

namespace {

// The cursor's nearest point on the path, when finite and within the tolerance.
std::optional<Vec2> projection_within(const TrackingPath& path, Vec2 cursor, double tolerance) {
  const std::optional<Vec2> q = track_geom_nearest_point(path.geometry, cursor);
  if (!q || !geom::is_finite(*q) || !(geom::length(*q - cursor) <= tolerance)) return std::nullopt;
  return q;
}

bool wanted_kind(PathKinds wanted, PathKind kind) { return (wanted & path_kind_bit(kind)) != 0; }

// One path and no label is the form that polar_snap_on_path and tracking_alignment accept; they
// refuse crossings.
TrackingResult single_path_result(const NearPath& near) { return TrackingResult{{*near.path}, near.point, std::nullopt}; }

}  // namespace

// The tolerance is measured from the cursor, but the ranking uses the distance to reference, which
// may be another point. The returned index refers to the span passed in.
std::optional<PathProjection> nearest_projection(std::span<const TrackingPath> paths, PathKinds wanted, Vec2 cursor,
                                                 double tolerance, Vec2 reference) {
  std::vector<std::optional<Vec2>> points(paths.size());
  const std::optional<std::size_t> i = least_cost_index(paths.size(), [&](std::size_t k) -> std::optional<double> {
    if (!wanted_kind(wanted, paths[k].kind)) return std::nullopt;
    // Keeps the projection so that the winner's point need not be computed again. A cost is
    // returned only once this entry is filled, so the entry read at the end holds a value.
    points[k] = projection_within(paths[k], cursor, tolerance);
    if (!points[k]) return std::nullopt;
    return geom::length(*points[k] - reference);
  });
  if (!i) return std::nullopt;
  return PathProjection{*i, *points[*i]};
}

// Returns the earliest match in list order even when a later path is closer to the cursor.
std::optional<PathProjection> first_projection(std::span<const TrackingPath> paths, PathKinds wanted, Vec2 cursor,
                                               double tolerance) {
  for (std::size_t k = 0; k < paths.size(); ++k)
    if (wanted_kind(wanted, paths[k].kind))
      if (const std::optional<Vec2> q = projection_within(paths[k], cursor, tolerance)) return PathProjection{k, *q};
  return std::nullopt;
}

// Skips projections close to the path's own origin. Paths that start from one point lie almost on
// top of each other there, so the cursor could not tell them apart.
std::optional<PathProjection> first_projection_off_base(std::span<const TrackingPath> paths, Vec2 cursor,
                                                        double tolerance, double base_tolerance) {
  for (std::size_t k = 0; k < paths.size(); ++k)
    if (const std::optional<Vec2> q = projection_within(paths[k], cursor, tolerance);
        q && geom::length(*q - paths[k].origin) > base_tolerance)
      return PathProjection{k, *q};
  return std::nullopt;
}

std::optional<TrackingResult> resolve_tracking(const std::vector<AcquiredPoint>& acquired, const doc::Drawing& drawing,
                                               const SnapViewContext& ctx, Vec2 c, double d, double e,
                                               const TrackingConfig& config, std::optional<Vec2> base) {
  // Here c is the cursor, d the radius for crossings and e the radius for a lone path. The stages
  // below run in order of preference: a crossing of two paths, a crossing of a path with drawn
  // geometry, then the nearest single path. The first stage that finds something ends the search.
  if (!geom::is_finite(c) || !std::isfinite(d) || !(d > 0) || !std::isfinite(e) || !(e > 0)) return std::nullopt;
  const std::vector<TrackingPath> paths = tracking_paths(acquired, config, base);
  std::vector<NearPath> near;
  // Collects up to 64 near paths, which bounds the pairwise work below. The index found is
  // relative to the remaining span: with from at 3 and index 2, path 5 is taken and the search
  // resumes at 6.
  for (std::size_t from = 0; from < paths.size() && near.size() < 64;) {
    // Uses the larger radius because a crossing within d may belong to a path whose nearest point
    // is farther away than e. The last stage narrows lone paths to e again.
    const std::optional<PathProjection> found =
        first_projection_off_base(std::span(paths).subspan(from), c, std::max(d, e), e);
    if (!found) break;
    const TrackingPath& p = paths[from + found->index];
    near.push_back({&p, found->point, geom::length(found->point - c)});
    from += found->index + 1;
  }
  // Crossings of two near paths.
  {
    double best = kInf;
    std::optional<TrackingResult> res;
    for (std::size_t i = 0; i < near.size(); ++i)
      for (std::size_t j = i + 1; j < near.size(); ++j) {
        const TrackingPath &A = *near[i].path, &B = *near[j].path;
        // Paths from the same origin would mostly meet at that origin, which is no useful
        // crossing, so such pairs are skipped whatever their shapes.
        if (geom::length(A.origin - B.origin) <= 1e-9) continue;
        const auto sa = track_geom_segments(A.geometry), sb = track_geom_segments(B.geometry);
        const bool ea = std::holds_alternative<TrackEllipse>(A.geometry), eb = std::holds_alternative<TrackEllipse>(B.geometry);
        for (const geom::Segment& x : sa)
          for (const geom::Segment& y : sb)
            for (Vec2 X : geom::segment_intersections(x, y, true)) {
              if (!geom::is_finite(X) || !(geom::length(X - c) <= d)) continue;
              // The intersection may lie behind a ray's origin or on the source arc, so the extent
              // is checked for both paths. Ellipse pieces need the extra test because they are
              // only parts of the path.
              if (!track_geom_contains(A.geometry, X) || (ea && !on_segment(x, X))) continue;
              if (!track_geom_contains(B.geometry, X) || (eb && !on_segment(y, X))) continue;
              const double dist = geom::length(X - c);
              // The strict comparison lets the earlier pair win a tie.
              if (dist < best) {
                best = dist;
                // The label appears only when both paths come from apparent-intersection picks;
                // any other crossing stays unlabelled and is recognised by its two paths.
                const bool app = A.kind == PathKind::ApparentIntersection && B.kind == PathKind::ApparentIntersection;
                res = TrackingResult{{A, B}, X, app ? std::optional<std::string>("Apparent Intersection") : std::nullopt};
              }
            }
      }
    if (res) return res;
  }
  // Paths against the geometry near the cursor.
  if (has(config.modes, kOsnapIntersection) || has(config.modes, kOsnapApparent)) {
    std::vector<TrackCurve> curves = curves_near_cursor(drawing, ctx, c.x, c.y, d);
    // Limits the cost in a crowded drawing. Curves beyond the first 200 are dropped in the order
    // they were returned, not by distance.
    if (curves.size() > 200) curves.resize(200);
    double best = kInf;
    std::optional<TrackingResult> res;
    for (const TrackCurve& tc : curves) {
      const bool eligible = has(config.modes, kOsnapApparent) && is_reference(tc.curve);
      for (const geom::Segment& raw : curve_to_segments(tc.curve)) {
        const geom::Segment E = full_turn_arc(raw);
        for (const NearPath& np : near) {
          const TrackingPath& P = *np.path;
          const bool pe = std::holds_alternative<TrackEllipse>(P.geometry);
          for (const geom::Segment& S : track_geom_segments(P.geometry))
            for (Vec2 X : geom::segment_intersections(S, E, true)) {
              // A crossing beyond the drawn entity counts only as an apparent one. That needs the
              // apparent mode and a reference curve, which the eligible flag combines.
              const bool off = !on_segment(E, X);
              const bool apparent = off || P.kind == PathKind::ApparentIntersection;
              if (!(geom::length(X - c) <= d) || !track_geom_contains(P.geometry, X) || (pe && !on_segment(S, X))) continue;
              if (tc.clip && !(X.x >= tc.clip->min.x && X.x <= tc.clip->max.x && X.y >= tc.clip->min.y && X.y <= tc.clip->max.y))
                continue;
              if (off && !eligible) continue;
              // Keeps the acquired point from being reported again as an intersection of its own
              // path with the curve it lies on.
              if (!(geom::length(X - P.origin) > e)) continue;
              // The mode must match the kind of crossing. A point on the drawn curve is dropped
              // when only the apparent mode is on, unless the path itself is an
              // apparent-intersection one.
              if (!has(config.modes, apparent ? kOsnapApparent : kOsnapIntersection)) continue;
              const double dist = geom::length(X - c);
              if (geom::is_finite(X) && dist < best) {
                best = dist;
                res = TrackingResult{{P}, X, apparent ? "Apparent Intersection" : "Intersection"};
              }
            }
        }
      }
    }
    if (res) return res;
  }
  // Filled in the same order as near, so an index into one list is valid for the other.
  std::vector<TrackingPath> near_paths;
  for (const NearPath& np : near) near_paths.push_back(*np.path);
  // Apparent-intersection paths are left out here: they take part in crossings but never attract
  // the cursor by themselves.
  const std::optional<PathProjection> nearest = nearest_projection(
      near_paths, kAllPathKinds & ~path_kind_bit(PathKind::ApparentIntersection), c, e, c);
  if (!nearest) return std::nullopt;
  return single_path_result(near[nearest->index]);
}

std::optional<TrackingResult> track_cursor(TrackingState& state, const doc::Drawing& drawing, const SnapViewContext& ctx,
                                           Vec2 cursor, double aperture, double path_aperture,
                                           const TrackingConfig& config, std::optional<Vec2> base) {
  // Stored even when nothing was found, so tracking_alignment cannot report a path from an earlier
  // cursor position.
  state.last_result = resolve_tracking(state.acquired, drawing, ctx, cursor, aperture, path_aperture, config, base);
  return state.last_result;
}

// Moves the tracked point to a whole multiple of s from the path's origin. With s = 5, a distance
// of 12 gives 12 / 5 = 2.4, rounded to 2, so the point lands at 10. Labelled results, crossings
// and curved paths are refused.
std::optional<TrackingResult> polar_snap_on_path(const TrackingResult& r, double s) {
  if (r.paths.size() != 1 || r.label || !(s > 1e-9) || !std::isfinite(s)) return std::nullopt;
  const TrackingPath& p = r.paths[0];
  if (p.kind == PathKind::ApparentIntersection) return std::nullopt;
  Vec2 dir;
  bool ray = false;
  if (const auto* v = std::get_if<TrackRay>(&p.geometry)) dir = v->dir, ray = true;
  else if (const auto* l = std::get_if<TrackLine>(&p.geometry)) dir = l->dir;
  else return std::nullopt;
  double k = std::round(geom::dot(r.point - p.origin, dir) / s);
  // A ray never snaps back onto its origin: with s = 5, a distance of 2 rounds to 0 and is raised
  // to one step, giving 5. A line may use zero or negative multiples.
  if (ray) k = std::max(k, 1.0);
  const Vec2 q = p.origin + dir * (s * k);
  if (!std::isfinite(k) || !geom::is_finite(q)) return std::nullopt;
  TrackingResult out = r;
  out.point = q;
  out.label.reset();
  return out;
}

// Derives the direction from the origin towards the tracked point, not from the path's own dir. On
// a line it therefore points to the side where the cursor is. A point on the origin has no
// direction and gives no alignment.
std::optional<std::pair<Vec2, Vec2>> tracking_alignment(const TrackingState& state) {
  if (!state.last_result) return std::nullopt;
  const TrackingResult& r = *state.last_result;
  if (r.paths.size() != 1 || r.label) return std::nullopt;
  const TrackingPath& p = r.paths[0];
  if (!std::holds_alternative<TrackRay>(p.geometry) && !std::holds_alternative<TrackLine>(p.geometry)) return std::nullopt;
  const Vec2 d = r.point - p.origin;
  const double len = geom::length(d);
  const Vec2 dir = len > 1e-9 ? d / len : Vec2{};
  if (dir == Vec2{} || !geom::is_finite(dir)) return std::nullopt;
  return std::pair{p.origin, dir};
}

// ---- Acquisition ----

bool same_acquired_point(const AcquiredPoint& a, const AcquiredPoint& b) {
  // Different kinds never match. The check also guarantees that each std::get on b below finds the
  // alternative held by a.
  if (a.index() != b.index()) return false;
  const auto same_point = [](Vec2 p, Vec2 q) {
    return geom::length(p - q) <= (std::max(geom::length(p), geom::length(q)) + 1) * 1e-9;
  };
  // Position alone decides; label and extension geometry are ignored, so the same point reached
  // through another snap counts as already acquired.
  if (const auto* s = std::get_if<AcquiredSnapPoint>(&a)) return same_point(s->point, std::get<AcquiredSnapPoint>(b).point);
  if (const auto* t = std::get_if<TempTrackPoint>(&a)) return same_point(t->point, std::get<TempTrackPoint>(b).point);
  if (const auto* p = std::get_if<AcquiredParallel>(&a)) {
    const auto& q = std::get<AcquiredParallel>(b);
    // Two parallels match when they lie on one line, whichever way they point and wherever on it
    // they were picked. With direction (1,0), the points (0,0) and (5,0) match, while (5,2) is 2
    // away from the line and does not.
    return std::fabs(geom::cross(p->dir, q.dir)) < 1e-9 && std::fabs(geom::cross(p->dir, p->point - q.point)) <= tol(p->point);
  }
  const auto& ra = std::get<AcquiredApparent>(a);
  const auto& rb = std::get<AcquiredApparent>(b);
  if (const auto* la = std::get_if<TrackLine>(&ra.geometry)) {
    const auto* lb = std::get_if<TrackLine>(&rb.geometry);
    return lb && std::fabs(geom::cross(la->dir, lb->dir)) < 1e-9 &&
           std::fabs(geom::cross(la->dir, lb->point - la->point)) <= tol(la->point);
  }
  if (const auto* ca = std::get_if<TrackCircle>(&ra.geometry)) {
    const auto* cb = std::get_if<TrackCircle>(&rb.geometry);
    return cb && geom::length(ca->center - cb->center) <= tol(ca->center) &&
           std::fabs(ca->radius - cb->radius) <= (ca->radius + 1) * 1e-9;
  }
  return false;
}

// Acquiring a point a second time releases it. Otherwise it goes to the end of the list, and the
// oldest entry is dropped once kMaxAcquired is exceeded, so the vector's order is also its age.
void toggle_acquired_point(TrackingState& s, const AcquiredPoint& p) {
  for (auto it = s.acquired.begin(); it != s.acquired.end(); ++it)
    if (same_acquired_point(*it, p)) {
      s.acquired.erase(it);
      return;
    }
  s.acquired.push_back(p);
  if (s.acquired.size() > kMaxAcquired) s.acquired.erase(s.acquired.begin());
}

void add_temporary_track_point(TrackingState& s, double x, double y) {
  const Vec2 point{x, y};
  if (!geom::is_finite(point)) return;
  const AcquiredPoint p = TempTrackPoint{point};
  // Unlike toggle_acquired_point, a repeat leaves the existing point in place.
  for (const AcquiredPoint& a : s.acquired)
    if (same_acquired_point(a, p)) return;
  s.acquired.push_back(p);
  // The limit is shared by all kinds, so a temporary point can push out an older acquired snap
  // point.
  if (s.acquired.size() > kMaxAcquired) s.acquired.erase(s.acquired.begin());
}

void clear_temporary_track_points(TrackingState& s) {
  std::erase_if(s.acquired, [](const AcquiredPoint& a) { return std::holds_alternative<TempTrackPoint>(a); });
}

// Runs once per cursor update and returns true while a hover is still being timed, so the caller
// should call again. A candidate first seen at t = 10.0 still returns true at 10.3; at 10.5 it is
// toggled and latched, and the result is false.
bool update_acquisition(TrackingState& s, const std::optional<AcquiredPoint>& c, double t, bool shift_acquire,
                        bool shift_held) {
  if (!c) {
    s.hover.reset(), s.latch.reset();
    return false;
  }
  // Without the latch, resting on a point would acquire it and release it again by turns. The
  // latch clears when the candidate disappears or changes.
  if (s.latch && same_acquired_point(*s.latch, *c)) return false;
  s.latch.reset();
  if (!shift_acquire) {
    // A changed candidate or a non-finite time falls through and restarts the timing.
    if (s.hover && same_acquired_point(*s.hover, *c) && std::isfinite(t) && std::isfinite(s.hover_since)) {
      if (t - s.hover_since < 0.4) return true;
      s.hover.reset();
      toggle_acquired_point(s, *c);
      s.latch = c;
      return false;
    }
    s.hover = c, s.hover_since = t;
    return true;
  }
  // In Shift mode there is no delay: the candidate toggles on the first update with Shift held,
  // and the latch stops the following updates from undoing it.
  s.hover.reset();
  if (!shift_held) return false;
  toggle_acquired_point(s, *c);
  s.latch = c;
  return false;
}

// Each pair is an end point and a neighbour that gives the direction back into the curve. The ray
// leads away from the neighbour: end (4,0) with neighbour (1,0) gives direction (1,0). Coincident
// points still produce an entry, with a zero direction that track_geom_is_valid refuses later.
std::vector<CurveEnd> extension_paths(std::span<const std::pair<Vec2, Vec2>> pairs, const Curve& source) {
  std::vector<CurveEnd> out;
  out.reserve(pairs.size());
  const auto* s = std::get_if<geom::Segment>(&source);
  const auto* arc = s ? std::get_if<geom::ArcSegment>(s) : nullptr;
  for (const auto& [end, neighbour] : pairs) {
    if (arc) {
      const geom::ArcGeom& a = arc->arc;
      // Both ends of an arc share one path, the rest of its circle, because the set flag makes
      // start and end mark the part to leave out.
      out.push_back({end, TrackCircle{true, a.start_angle, a.end_angle, a.center, a.radius}});
      continue;
    }
    const Vec2 d = end - neighbour;
    const double len = geom::length(d);
    out.push_back({end, TrackRay{end, len > 1e-9 ? d / len : Vec2{}}});
  }
  return out;
}

// Finds the free ends of a curve and the path that continues it beyond each. Curves without ends,
// such as circles, infinite lines, closed splines and full ellipses, give an empty list.
std::vector<CurveEnd> curve_end_extensions(const Curve& curve) {
  std::vector<CurveEnd> out;
  if (const auto* s = std::get_if<geom::Segment>(&curve)) {
    Vec2 a, b;
    if (const auto* l = std::get_if<geom::LineGeom>(s)) {
      a = l->start, b = l->end;
    } else {
      const geom::ArcGeom& arc = std::get<geom::ArcSegment>(*s).arc;
      a = arc.center + Vec2{std::cos(arc.start_angle), std::sin(arc.start_angle)} * arc.radius;
      b = arc.center + Vec2{std::cos(arc.end_angle), std::sin(arc.end_angle)} * arc.radius;
    }
    const std::pair<Vec2, Vec2> ends[] = {{a, b}, {b, a}};
    return extension_paths(ends, curve);
  } else if (const auto* e = std::get_if<geom::EllipseGeom>(&curve)) {
    const double raw = e->end_param - e->start_param, sw = normalize_angle(raw);
    // The raw sweep has to be tested too, since a whole turn can normalize to nearly zero or stay
    // just below a turn.
    if (sw <= 1e-14 || raw >= geom::kTau || std::fabs(sw - geom::kTau) < 1e-9) return out;
    const TrackEllipse ext{true, e->start_param, e->end_param, e->center, e->major_axis, e->ratio};
    out.push_back({ellipse_at(ext, e->start_param), ext});
    out.push_back({ellipse_at(ext, e->end_param), ext});
  } else if (const auto* sp = std::get_if<geom::Spline>(&curve)) {
    if (!geom::spline_is_valid(*sp) || sp->closed) return out;
    const std::size_t n = sp->control.size(), d = sp->degree;
    // A B-spline is defined between these two knots only. With degree 3 and 7 control points there
    // are 11 knots, and the curve runs from knot 3 to knot 7.
    const double t0 = sp->knots[d], t1 = sp->knots[n];
    const double step = (t1 - t0) * 1e-6;
    if (!std::isfinite(step) || !(step > 0)) return out;
    const Vec2 a = geom::spline_point_at(*sp, t0), b = geom::spline_point_at(*sp, t1);
    // Ends that meet leave nothing to extend, even when the spline is not flagged as closed.
    if (geom::length(a - b) <= tol(a)) return out;
    // When the first degree + 1 knots are equal, the curve starts at its first control point and
    // leaves along the first control leg, so that leg gives the exact tangent. Otherwise, or when
    // the leg has no length, a tiny step along the curve approximates it. Both forms point
    // outwards.
    const bool clamped_start = std::all_of(sp->knots.begin(), sp->knots.begin() + d + 1, [&](double k) { return k == sp->knots[0]; });
    const bool clamped_end = std::all_of(sp->knots.begin() + n, sp->knots.end(), [&](double k) { return k == sp->knots[n]; });
    Vec2 ds = clamped_start && geom::length(sp->control[0] - sp->control[1]) > 1e-9 ? sp->control[0] - sp->control[1]
                                                                                     : a - geom::spline_point_at(*sp, t0 + step);
    Vec2 de = clamped_end && geom::length(sp->control[n - 1] - sp->control[n - 2]) > 1e-9
                  ? sp->control[n - 1] - sp->control[n - 2]
                  : b - geom::spline_point_at(*sp, t1 - step);
    out.push_back({a, TrackRay{a, geom::unit_or_zero(ds)}});
    out.push_back({b, TrackRay{b, geom::unit_or_zero(de)}});
  }
  return out;
}

namespace {

std::optional<std::pair<Vec2, double>> nearest_on_curve(const Curve& c, Vec2 p) {
  std::optional<std::pair<Vec2, double>> best;
  for (const geom::Segment& s : curve_to_segments(c)) {
    const Vec2 q = nearest_on(full_turn_arc(s), p);
    const double d = geom::length(q - p);
    if (geom::is_finite(q) && (!best || d < best->second)) best = {q, d};
  }
  return best;
}

}  // namespace

std::optional<std::pair<Curve, Vec2>> candidate_nearest_point(const TrackCurve& tc, Vec2 p, double aperture) {
  const auto n = nearest_on_curve(tc.curve, p);
  if (!n || !(n->second <= aperture)) return std::nullopt;
  const Vec2 q = n->first;
  // The clip box is applied to the one nearest point. If that lies outside, the curve is rejected
  // without looking for another point inside the box.
  if (tc.clip && !(q.x >= tc.clip->min.x && q.x <= tc.clip->max.x && q.y >= tc.clip->min.y && q.y <= tc.clip->max.y))
    return std::nullopt;
  return std::pair{tc.curve, q};
}

std::optional<std::pair<double, Curve>> reference_entity_distance(const Curve& g, Vec2 p, double aperture) {
  if (!is_reference(g)) return std::nullopt;
  const auto n = nearest_on_curve(g, p);
  if (!n || !std::isfinite(n->second) || !(n->second <= aperture)) return std::nullopt;
  return std::pair{n->second, g};
}

std::optional<std::size_t> nearest_curve_within(std::span<const TrackCurve> pieces, Vec2 p, double tolerance) {
  // A curve without a usable distance returns no cost and so drops out of the comparison.
  return least_cost_index(pieces.size(), [&](std::size_t i) -> std::optional<double> {
    const auto r = reference_entity_distance(pieces[i].curve, p, tolerance);
    return r ? std::optional<double>(r->first) : std::nullopt;
  });
}

std::optional<std::pair<Curve, Vec2>> first_curve_with_point(std::span<const TrackCurve> pieces, Vec2 p,
                                                             double tolerance) {
  for (const TrackCurve& tc : pieces) {
    if (!is_reference(tc.curve)) continue;
    if (const auto n = nearest_on_curve(tc.curve, p); n && std::isfinite(n->second) && n->second <= tolerance)
      return std::pair{tc.curve, n->first};
  }
  return std::nullopt;
}

std::optional<Curve> nearest_reference_entity(const doc::Drawing& d, const SnapViewContext& ctx, Vec2 p,
                                              double aperture) {
  if (!geom::is_finite(p) || !std::isfinite(aperture) || !(aperture > 0)) return std::nullopt;
  std::vector<TrackCurve> curves = curves_near_cursor(d, ctx, p.x, p.y, aperture);
  const std::optional<std::size_t> k = nearest_curve_within(curves, p, aperture);
  if (!k) return std::nullopt;
  // The curve list is local and about to be destroyed, so the winner is moved out instead of
  // copied.
  return std::move(curves[*k].curve);
}

bool has_reference_entity(const doc::Drawing& d, const SnapViewContext& ctx, Vec2 p, double aperture) {
  if (!geom::is_finite(p) || !std::isfinite(aperture) || !(aperture > 0)) return false;
  // Any match answers the question, so the first one is enough. The temporary curve list lives
  // until the end of this expression, and the result owns its curve, so nothing refers to the list
  // afterwards.
  return first_curve_with_point(curves_near_cursor(d, ctx, p.x, p.y, aperture), p, aperture).has_value();
}

std::optional<AcquiredPoint> acquisition_candidate(Vec2 c, const std::optional<SnapResult>& osnap, double aperture,
                                                   const TrackingConfig& config, bool base_present,
                                                   const std::vector<TrackCurve>& curves) {
  // Picks what hovering would acquire, in this order: a curve end with its extension, the current
  // object snap, a parallel, an apparent-intersection curve. A nearest-mode or deferred snap is
  // treated as no snap at all.
  const bool usable = osnap && osnap->where != SnapWhere::None && !osnap->deferred && osnap->mode != kOsnapNearest &&
                      geom::is_finite(osnap->point);
  const std::optional<SnapResult> u = usable ? osnap : std::nullopt;
  if (has(config.modes, kOsnapExtension)) {
    // With a usable snap the ends are searched around the snapped point, not around the cursor.
    const Vec2 r = u ? u->point : c;
    std::vector<CurveEnd> ends;
    const auto valid = [](const CurveEnd& e) { return track_geom_is_valid(e.extension); };
    for (const TrackCurve& tc : curves) {
      std::vector<CurveEnd> of_curve = curve_end_extensions(tc.curve);
      const std::span<const CurveEnd> all(of_curve);
      for (std::size_t from = 0; from < all.size();) {
        const std::optional<std::size_t> k = first_snap_in_box(all.subspan(from), r, aperture, tc.clip, valid);
        if (!k) break;
        // Moving the entry out is harmless to the loop because the next search starts after it.
        ends.push_back(std::move(of_curve[from + *k]));
        from += *k + 1;
      }
    }
    if (!ends.empty()) {
      const CurveEnd* S = &ends[0];
      for (const CurveEnd& e : ends)
        if (geom::length(e.point - r) < geom::length(S->point - r)) S = &e;
      // Stays empty unless another curve ends at the same spot with a different extension. At a
      // corner of two lines, one line's ray becomes the first path and the other's the second.
      TrackGeom second;
      for (const CurveEnd& e : ends)
        if (geom::length(e.point - S->point) <= tol(S->point) && !(e.extension == S->extension)) {
          second = e.extension;
          break;
        }
      // An end that is merely near the snapped point must not replace it; the snap is then handled
      // on its own below.
      if (!u || geom::length(u->point - S->point) <= tol(S->point))
        return AcquiredSnapPoint{S->extension, second, u ? u->label : "Endpoint", S->point};
    }
  }
  if (u) {
    // No geometry is attached, so such a point yields only the angle rays that otrack provides. A
    // usable snap ends the search here either way.
    if (config.otrack) return AcquiredSnapPoint{{}, {}, u->label, u->point};
    return std::nullopt;
  }
  const TrackCurve* g = nullptr;
  Vec2 q;
  double bd = kInf;
  for (const TrackCurve& tc : curves) {
    if (!is_reference(tc.curve)) continue;
    const auto n = candidate_nearest_point(tc, c, aperture);
    if (!n) continue;
    if (const double dist = geom::length(n->second - c); dist < bd) bd = dist, g = &tc, q = n->second;
  }
  if (!g || (config.modes & kOsnapSuspended)) return std::nullopt;
  Vec2 dir{};
  if (const auto* s = std::get_if<geom::Segment>(&g->curve)) {
    if (const auto* l = std::get_if<geom::LineGeom>(s)) dir = geom::unit_or_zero(l->end - l->start);
  } else if (const auto* il = std::get_if<InfiniteLine>(&g->curve)) {
    dir = geom::unit_or_zero(il->direction);
  }
  const bool dir_ok = geom::is_finite(dir) && !(dir == Vec2{});
  // Needs a base point because the parallel path starts there. When both modes could apply,
  // parallel wins over apparent intersection.
  if (dir_ok && base_present && has(config.modes, kOsnapParallel)) return AcquiredParallel{q, dir};
  if (!has(config.modes, kOsnapApparent)) return std::nullopt;
  TrackGeom geomv;
  if (dir_ok) geomv = TrackLine{q, dir};
  else if (const auto* s = std::get_if<geom::Segment>(&g->curve); s && std::holds_alternative<geom::ArcSegment>(*s)) {
    const auto& a = std::get<geom::ArcSegment>(*s).arc;
    // The arc flag is off, so the whole circle counts as the path, including the part that the
    // drawn arc covers.
    geomv = TrackCircle{false, 0, 0, a.center, a.radius};
  } else if (const auto* ci = std::get_if<geom::CircleGeom>(&g->curve)) {
    geomv = TrackCircle{false, 0, 0, ci->center, ci->radius};
  }
  // Also catches a curve that matched no case above, since geomv is still empty then.
  if (!track_geom_is_valid(geomv)) return std::nullopt;
  return AcquiredApparent{geomv, q};
}

std::optional<AcquiredPoint> acquisition_candidate_near_cursor(const doc::Drawing& d, const SnapViewContext& ctx,
                                                               Vec2 c, const std::optional<SnapResult>& osnap,
                                                               double aperture, const TrackingConfig& config,
                                                               bool base_present) {
  // Tested before the drawing is searched, so hovering costs no curve lookup when no mode could
  // use the result.
  const bool wanted = config.otrack || has(config.modes, kOsnapApparent | kOsnapExtension | kOsnapParallel);
  if (!wanted || !std::isfinite(aperture) || !(aperture > 0) || !geom::is_finite(c)) return std::nullopt;
  return acquisition_candidate(c, osnap, aperture, config, base_present, curves_near_cursor(d, ctx, c.x, c.y, aperture));
}

std::optional<Vec2> apparent_intersection_of_picks(const doc::Drawing& d, const SnapViewContext& ctx, Vec2 p1, Vec2 p2,
                                                   double aperture) {
  const std::optional<Curve> a = nearest_reference_entity(d, ctx, p1, aperture),
                             b = nearest_reference_entity(d, ctx, p2, aperture);
  // Both picks on the same curve give no pair to intersect.
  if (!a || !b || *a == *b) return std::nullopt;
  std::vector<Vec2> crossings;
  for (const geom::Segment& sa : curve_to_segments(*a))
    for (const geom::Segment& sb : curve_to_segments(*b))
      for (Vec2 x : geom::segment_intersections(full_turn_arc(sa), full_turn_arc(sb), true))
        if (geom::is_finite(x)) crossings.push_back(x);
  if (crossings.empty()) return std::nullopt;
  return nearest_to_both(crossings.front(), std::span(crossings).subspan(1), p1, p2);
}

}  // namespace quodra::engine
