// Constraint inference.
#include "constraints/inference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/ascii.h"
#include "constraints/clusters.h"
#include "constraints/layout.h"
#include "constraints/system.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"

namespace quodra::constraints {

namespace {

using geom::Vec2;
using doc::GeomRef;
using doc::Sub;
// Compares the points, segments and circles of chosen entities and proposes the constraints they
// nearly satisfy. Both inference functions gather their geometry through
// collect_inference_geometry and compare it within a distance and an angle tolerance; the variant
// for edits filters the general result and adds its own search for points lying on other objects.
// Neither changes the drawing. autoconstrain_entities does, by offering the proposals one after
// another, so their order decides which are tried first. Fixed limits on handles, items and
// proposals bound the pairwise loops.
constexpr std::size_t kMaxHandles = 200, kMaxItems = 1000, kMaxProposals = 2000, kMaxPolylineVertices = 4096;

struct InferencePoint {
  GeomRef ref;
  Vec2 p;
};
struct InferenceSegment {
  GeomRef ref;
  Vec2 a, b;
};
struct InferenceCircle {
  GeomRef ref;
  Vec2 c;
  double r;
};
struct InferenceGeometry {
  std::vector<InferencePoint> points;
  std::vector<InferenceSegment> segments;
  std::vector<InferenceCircle> circles;
};

bool finite(Vec2 v) { return geom::is_finite(v); }

// Looks at the first 200 handles only and skips those that are missing or of a kind not listed
// here. Geometry is reduced to the xy plane.
InferenceGeometry collect_inference_geometry(const doc::Drawing& d, std::span<const doc::Handle> handles) {
  InferenceGeometry g;
  for (std::size_t i = 0; i < handles.size() && i < kMaxHandles; ++i) {
    const doc::Handle h = handles[i];
    const doc::SharedEntity* e = doc::entity_by_handle(d, h);
    if (!e || !*e) continue;
    const doc::EntityKind& k = (*e)->kind;
    if (const auto* l = k.get_if<doc::Line>()) {
      const Vec2 a = l->a.xy(), b = l->b.xy();
      if (!finite(a) || !finite(b)) continue;
      g.points.push_back({{h, {Sub::Start{}}}, a});
      g.points.push_back({{h, {Sub::End{}}}, b});
      // A line enters three times, as two end points and as a segment, so later loops can treat
      // points and sides separately.
      g.segments.push_back({{h, {Sub::Whole{}}}, a, b});
    } else if (const auto* p = k.get_if<doc::Point>()) {
      if (finite(p->p.xy())) g.points.push_back({{h, {Sub::Whole{}}}, p->p.xy()});
    } else if (const auto* c = k.get_if<doc::Circle>()) {
      // The centre is not added to the points, so it takes no part in the point-to-point
      // comparison and is reached only through the list of circles.
      if (finite(c->center.xy()) && std::isfinite(c->radius)) g.circles.push_back({{h, {Sub::Whole{}}}, c->center.xy(), c->radius});
    } else if (const auto* a = k.get_if<doc::Arc>()) {
      const Vec2 ctr = a->center.xy();
      if (!finite(ctr) || !std::isfinite(a->radius)) continue;
      const double r = std::abs(a->radius), a0 = reduce_angle(a->start), a1 = reduce_angle(a->end);
      g.points.push_back({{h, {Sub::Start{}}}, {ctr.x + r * std::cos(a0), ctr.y + r * std::sin(a0)}});
      g.points.push_back({{h, {Sub::End{}}}, {ctr.x + r * std::cos(a1), ctr.y + r * std::sin(a1)}});
      g.circles.push_back({{h, {Sub::Whole{}}}, ctr, a->radius});
    } else if (const auto* pl = k.get_if<doc::LwPolyline>()) {
      // A polyline outside 2 to 4096 vertices takes no part at all, ends included: a very long
      // one would crowd every other entity out of the capped lists.
      const std::size_t n = pl->vertices.size();
      if (n < 2 || n > kMaxPolylineVertices) continue;
      // Only the two ends of an open polyline become points; its inner vertices and all vertices
      // of a closed one are left out.
      if (!pl->closed) {
        g.points.push_back({{h, {Sub::Vertex{0}}}, pl->vertices[0].p});
        g.points.push_back({{h, {Sub::Vertex{static_cast<std::uint32_t>(n - 1)}}}, pl->vertices[n - 1].p});
      }
      // A closed ring of three or more has its closing side back to vertex 0; a closed pair
      // has none, its one side already runs there and back, and no reference could name a
      // second. Arcs are not segments. Past the list's cap nothing more is kept anyway.
      for (const SegmentRef& s : polyline_segment_refs(pl->vertices, n, 0, pl->closed && n > 2 ? n : n - 1))
        if (g.segments.size() < kMaxItems && std::abs(pl->vertices[s.index].bulge) < 1e-9 && finite(s.start) && finite(s.end))
          g.segments.push_back({{h, {Sub::Segment{s.index}}}, s.start, s.end});
    }
  }
  // Cutting from the back drops what the later handles contributed, so earlier handles have
  // priority.
  if (g.points.size() > kMaxItems) g.points.resize(kMaxItems);
  if (g.segments.size() > kMaxItems) g.segments.resize(kMaxItems);
  if (g.circles.size() > kMaxItems) g.circles.resize(kMaxItems);
  return g;
}

// Turns an angle from atan2 into the angle between two undirected lines, from 0 to π/2: -30°
// becomes 30° and 170° becomes 10°. Drawing a segment the other way round therefore changes
// nothing.
double fold(double t) {
  t = std::abs(t);
  return t > std::numbers::pi / 2 ? std::numbers::pi - t : t;
}

// The position along a to b, 0 at a and 1 at b, deliberately not clamped so that callers can see
// when the foot lies beyond an end. If a and b practically coincide it is 0, which avoids dividing
// by zero.
double projection(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 d = b - a;
  const double dd = geom::dot(d, d);
  return dd <= 1e-18 ? 0.0 : geom::projection_ratio(p - a, d);
}

// Clamping makes this the distance to the segment and not to its infinite line; past an end it is
// the distance to that end.
double distance_to_segment(Vec2 p, Vec2 a, Vec2 b) {
  const double t = std::clamp(projection(p, a, b), 0.0, 1.0);
  return geom::length(p - (a + (b - a) * t));
}

std::vector<std::string> enabled_of(const InferenceSettings& s) {
  std::vector<std::string> out;
  for (const std::string& n : s.kind_names) out.push_back(base::ascii_to_lower(n));
  return out;
}

// `enabled` holds the lower-cased display names of the kinds that may be proposed.
void push_inferred_constraint(std::vector<doc::Constraint>& list, std::span<const std::string> enabled,
                              ConstraintKind kind, std::vector<GeomRef> refs) {
  // Once the list is full, further proposals are dropped silently.
  if (list.size() >= kMaxProposals) return;
  const std::string name = base::ascii_to_lower(kind_display_name(kind));
  if (std::find(enabled.begin(), enabled.end(), name) == enabled.end()) return;
  // The first field stays 0 in a proposal. The ids that autoconstrain_entities reports come from
  // try_add_inferred_constraint.
  list.push_back({0, kind, std::move(refs), "", ""});
}

// The finite check comes first because std::clamp would hand a NaN through. An infinite value also
// becomes the fallback and not the upper bound, and a negative one becomes 0.
double clamp_or(double v, double fallback, double hi) { return std::clamp(std::isfinite(v) ? v : fallback, 0.0, hi); }

bool same_ref(const GeomRef& a, const GeomRef& b) { return a == b; }

}  // namespace

// Side i runs from vertex i to vertex (i + 1) % n. The caller decides about the closing side by
// its choice of last: with n = 4, a last of 4 includes the side from vertex 3 to vertex 0, and a
// last of 3 leaves it out.
std::vector<SegmentRef> polyline_segment_refs(std::span<const geom::PolyVertex> vertices, std::size_t n,
                                              std::size_t first, std::size_t last) {
  std::vector<SegmentRef> out;
  // Limits n to the vertices there are, so neither index can run past the end.
  n = std::min(n, vertices.size());
  for (std::size_t i = first; i < last && i < n; ++i)
    out.push_back({true, static_cast<std::uint32_t>(i), vertices[i].p, vertices[(i + 1) % n].p});
  return out;
}

// Proposals come out grouped by pass, Coincident first. infer_constraints_after_edit relies on
// that, and when the list reaches its cap it is the later passes that lose.
std::vector<doc::Constraint> infer_constraints(const doc::Drawing& dr, std::span<const doc::Handle> handles,
                                               const InferenceSettings& settings) {
  const double d = clamp_or(settings.distance_tolerance, 0.05, 1e9);
  // The setting is in degrees, limited to 45, and is used in radians from here on.
  const double alpha = clamp_or(settings.angle_tolerance, 1.0, 45.0) * std::numbers::pi / 180;
  const InferenceGeometry g = collect_inference_geometry(dr, handles);
  const std::vector<std::string> enabled = enabled_of(settings);
  std::vector<doc::Constraint> out;
  const auto& P = g.points;
  const auto& S = g.segments;
  const auto& C = g.circles;
  // Starting j after i gives each pair once. Points of the same entity are not compared, so a
  // short line is not asked to collapse onto itself.
  for (std::size_t i = 0; i < P.size(); ++i)
    for (std::size_t j = i + 1; j < P.size(); ++j)
      if (P[i].ref.handle != P[j].ref.handle && geom::length(P[i].p - P[j].p) <= d)
        push_inferred_constraint(out, enabled, ConstraintKind::Coincident, {P[i].ref, P[j].ref});
  for (std::size_t i = 0; i < C.size(); ++i)
    for (std::size_t j = i + 1; j < C.size(); ++j) {
      // Nearly equal centres are taken as Concentric and not tested for tangency. Otherwise
      // circles touch from outside at the sum of the radii or from inside at their difference: for
      // radii 5 and 2, at a distance of 7 or 3.
      const double dist = geom::length(C[i].c - C[j].c);
      if (dist <= d) push_inferred_constraint(out, enabled, ConstraintKind::Concentric, {C[i].ref, C[j].ref});
      else if (std::abs(dist - (C[i].r + C[j].r)) <= d || std::abs(dist - std::abs(C[i].r - C[j].r)) <= d)
        push_inferred_constraint(out, enabled, ConstraintKind::Tangent, {C[i].ref, C[j].ref});
    }
  for (const InferenceSegment& s : S)
    for (const InferenceCircle& c : C) {
      if (s.ref.handle == c.ref.handle) continue;
      // Kept unclamped for the test below: the foot of the perpendicular must lie on the segment
      // itself, with a tiny slack, so a segment that merely ends near the circle is not called
      // tangent.
      const double t = projection(c.c, s.a, s.b);
      const double dist = geom::length(c.c - (s.a + (s.b - s.a) * std::clamp(t, 0.0, 1.0)));
      if (std::abs(dist - c.r) <= d && t >= -1e-9 && t <= 1.000000001 && geom::length(s.b - s.a) > d)
        push_inferred_constraint(out, enabled, ConstraintKind::Tangent, {s.ref, c.ref});
    }
  for (const InferenceSegment& s : S) {
    const Vec2 v = s.b - s.a;
    // A segment no longer than the tolerance has no dependable direction and is passed over.
    if (!(geom::length(v) > d)) continue;
    // Horizontal is tested first and wins when both would fit, as for a slope of exactly 45° with
    // the widest angle tolerance.
    if (fold(std::atan2(-v.y, v.x)) <= alpha) push_inferred_constraint(out, enabled, ConstraintKind::Horizontal, {s.ref});
    else if (fold(std::atan2(v.x, v.y)) <= alpha) push_inferred_constraint(out, enabled, ConstraintKind::Vertical, {s.ref});
  }
  // Collected here and pushed after the loop, so Parallel and Equal come behind every Collinear
  // and Perpendicular proposal.
  std::vector<std::pair<std::size_t, std::size_t>> parallel, equal;
  for (std::size_t i = 0; i < S.size(); ++i)
    for (std::size_t j = i + 1; j < S.size(); ++j) {
      const Vec2 si = S[i].b - S[i].a, sj = S[j].b - S[j].a;
      if (!(geom::length(si) > d && geom::length(sj) > d)) continue;
      const double phi = fold(std::atan2(geom::cross(si, sj), geom::dot(si, sj)));
      if (phi <= alpha) {
        // Both ends of the second segment must lie near the first one, not just near its line.
        // Against a segment from 0 to 10, one from 2 to 5 is Collinear, while one from 12 to 15 on
        // the same line goes to Parallel.
        if (distance_to_segment(S[j].a, S[i].a, S[i].b) <= d && distance_to_segment(S[j].b, S[i].a, S[i].b) <= d)
          push_inferred_constraint(out, enabled, ConstraintKind::Collinear, {S[i].ref, S[j].ref});
        else
          parallel.emplace_back(i, j);
      } else if (std::abs(std::numbers::pi / 2 - phi) <= alpha) {
        // Requires an end of one segment to meet an end of the other. A right angle where an end
        // meets the middle of a side does not count in this function.
        const bool touch = geom::length(S[j].a - S[i].a) <= d || geom::length(S[j].a - S[i].b) <= d ||
                           geom::length(S[j].b - S[i].a) <= d || geom::length(S[j].b - S[i].b) <= d;
        if (touch) push_inferred_constraint(out, enabled, ConstraintKind::Perpendicular, {S[i].ref, S[j].ref});
      }
      // Independent of the angle, so a pair can be both Parallel and Equal.
      if (std::abs(geom::length(si) - geom::length(sj)) <= d) equal.emplace_back(i, j);
    }
  for (auto [i, j] : parallel) push_inferred_constraint(out, enabled, ConstraintKind::Parallel, {S[i].ref, S[j].ref});
  for (auto [i, j] : equal) push_inferred_constraint(out, enabled, ConstraintKind::Equal, {S[i].ref, S[j].ref});
  for (std::size_t i = 0; i < C.size(); ++i)
    for (std::size_t j = i + 1; j < C.size(); ++j)
      if (std::abs(C[i].r - C[j].r) <= d) push_inferred_constraint(out, enabled, ConstraintKind::Equal, {C[i].ref, C[j].ref});
  return out;
}

std::vector<doc::Constraint> infer_constraints_after_edit(const doc::Drawing& dr, std::span<const doc::Handle> edited,
                                                          std::span<const doc::Handle> neighbours,
                                                          const InferenceSettings& settings) {
  // Edited entities go in first, so when the limit of 200 is reached it is neighbours that are
  // left out.
  std::vector<doc::Handle> candidates(edited.begin(), edited.begin() + std::min(edited.size(), kMaxHandles));
  for (doc::Handle h : neighbours)
    if (candidates.size() < kMaxHandles && std::find(candidates.begin(), candidates.end(), h) == candidates.end())
      candidates.push_back(h);
  auto is_edited = [&](doc::Handle h) { return std::find(edited.begin(), edited.end(), h) != edited.end(); };
  std::vector<doc::Constraint> m;
  for (doc::Constraint& c : infer_constraints(dr, candidates, settings)) {
    // Concentric, Collinear and Equal are left out after an edit. Of the rest, a proposal stays
    // only if at least one of its references belongs to an edited entity.
    static constexpr ConstraintKind kKept[] = {ConstraintKind::Coincident, ConstraintKind::Parallel,
                                               ConstraintKind::Perpendicular, ConstraintKind::Horizontal,
                                               ConstraintKind::Vertical, ConstraintKind::Tangent};
    const bool kept = std::find(std::begin(kKept), std::end(kKept), c.kind) != std::end(kKept);
    if (kept && std::any_of(c.refs.begin(), c.refs.end(), [&](const GeomRef& r) { return is_edited(r.handle); }))
      m.push_back(std::move(c));
  }
  auto allows = [&](std::string_view kind) {
    return std::any_of(settings.kind_names.begin(), settings.kind_names.end(),
                       [&](const std::string& n) { return base::ascii_iequal(n, kind); });
  };
  // Without Coincident the filtered list is the whole answer; the wider Perpendicular search
  // further down is not run either.
  if (!allows("coincident")) return m;
  // A tolerance that is not finite becomes 0 here, so only exact hits count, whereas
  // infer_constraints falls back to 0.05 and 1 degree.
  const double d = clamp_or(settings.distance_tolerance, 0.0, 1e9);
  const double alpha = clamp_or(settings.angle_tolerance, 0.0, 45.0) * std::numbers::pi / 180;
  const InferenceGeometry g = collect_inference_geometry(dr, candidates);
  std::vector<doc::Constraint> a, b;
  auto coincident_has = [&](const GeomRef& p) {
    return std::any_of(m.begin(), m.end(), [&](const doc::Constraint& c) {
      return c.kind == ConstraintKind::Coincident && std::any_of(c.refs.begin(), c.refs.end(), [&](const GeomRef& r) { return same_ref(r, p); });
    });
  };
  for (const InferencePoint& p : g.points) {
    // A point that already coincides with another point is not tied to a line or circle as well.
    if (!is_edited(p.ref.handle) || coincident_has(p.ref)) continue;
    std::optional<GeomRef> target;
    // The first segment that fits is taken, not the nearest, and circles are tried only if no
    // segment fits.
    for (const InferenceSegment& s : g.segments) {
      if (s.ref.handle == p.ref.handle) continue;
      // Tested before the side itself, so a point at the middle of a line is tied to the midpoint.
      // Polyline sides are not whole entities and are passed over here.
      if (std::holds_alternative<Sub::Whole>(s.ref.sub.v) && geom::length(geom::point_midpoint(s.a, s.b) - p.p) <= d) {
        target = GeomRef{s.ref.handle, {Sub::Mid{}}};
        break;
      }
      const double t = projection(p.p, s.a, s.b);
      if (t >= 0 && t <= 1 && geom::length(p.p - (s.a + (s.b - s.a) * t)) <= d && geom::length(s.b - s.a) > d) {
        target = s.ref;
        break;
      }
    }
    if (!target)
      for (const InferenceCircle& c : g.circles) {
        if (c.ref.handle == p.ref.handle) continue;
        // The centre is tried before the circumference, which matters for circles hardly larger
        // than the tolerance.
        if (geom::length(c.c - p.p) <= d) {
          target = GeomRef{c.ref.handle, {Sub::Center{}}};
          break;
        }
        if (std::abs(geom::length(p.p - c.c) - std::abs(c.r)) > d) continue;
        const doc::SharedEntity* e = doc::entity_by_handle(dr, c.ref.handle);
        if (const auto* arc = e && *e ? (*e)->kind.get_if<doc::Arc>() : nullptr) {
          // w is the turn from the arc's start to the point and v the arc's sweep. For an arc from
          // 350° to 20°, v is 30°, and a point at 10° has w = 20° and lies on it. A sweep of
          // practically zero counts as the full circle, and a w just short of a full turn counts
          // as the start.
          const double w = reduce_angle(std::atan2(p.p.y - c.c.y, p.p.x - c.c.x) - arc->start);
          const double v = reduce_angle(arc->end - arc->start);
          const bool on = (v <= 1e-14 ? w <= 2 * std::numbers::pi + 1e-12 : w <= v + 1e-12) || 2 * std::numbers::pi - w < 1e-12;
          // The point is near the full circle but off the arc; the search goes on with the next
          // circle.
          if (!on) continue;
        }
        target = c.ref;
        break;
      }
    if (!target) continue;
    // Counts all three lists, since they are joined at the end: the total stops at 2000.
    if (m.size() + a.size() + b.size() > 1999) break;
    // Ties to a midpoint, a centre or a polyline side are kept apart from ties to a whole object,
    // because the two groups take different places in the result.
    const bool to_part = std::holds_alternative<Sub::Mid>(target->sub.v) || std::holds_alternative<Sub::Center>(target->sub.v) ||
                         std::holds_alternative<Sub::Segment>(target->sub.v);
    (to_part ? a : b).push_back({0, ConstraintKind::Coincident, {p.ref, *target}, "", ""});
  }
  if (allows("perpendicular")) {
    // Wider than the test in infer_constraints: an end may meet the other segment anywhere along
    // its length, so T junctions are found as well.
    auto touches = [&](const InferenceSegment& q, const InferenceSegment& r) {
      auto near = [&](Vec2 p, const InferenceSegment& s) {
        const Vec2 v = s.b - s.a;
        // A segment without length is treated as the single point a.
        if (geom::dot(v, v) <= 1e-18) return geom::length(p - s.a) <= d;
        const double t = projection(p, s.a, s.b);
        return t >= 0 && t <= 1 && geom::length(p - (s.a + v * t)) <= d;
      };
      return near(q.a, r) || near(q.b, r) || near(r.a, q) || near(r.b, q);
    };
    for (const InferenceSegment& q : g.segments) {
      if (!is_edited(q.ref.handle)) continue;
      for (const InferenceSegment& r : g.segments) {
        if (r.ref.handle == q.ref.handle || m.size() >= kMaxProposals) continue;
        const Vec2 u = q.b - q.a, v = r.b - r.a;
        const bool square = std::abs(std::numbers::pi / 2 - fold(std::atan2(geom::cross(u, v), geom::dot(u, v)))) <= alpha;
        // Looks for both references in either order. As m grows during the loop, this also keeps
        // two edited segments, which are met once from each side, from being added twice.
        const bool known = std::any_of(m.begin(), m.end(), [&](const doc::Constraint& c) {
          auto has = [&](const GeomRef& x) { return std::any_of(c.refs.begin(), c.refs.end(), [&](const GeomRef& y) { return x == y; }); };
          return c.kind == ConstraintKind::Perpendicular && has(q.ref) && has(r.ref);
        });
        if (touches(q, r) && square && !known && geom::length(u) > d && geom::length(v) > d)
          m.push_back({0, ConstraintKind::Perpendicular, {q.ref, r.ref}, "", ""});
      }
    }
  }
  std::vector<doc::Constraint> out;
  // Works because the Coincident proposals form an unbroken run at the front: infer_constraints
  // emits them first, and the filter keeps the order.
  std::size_t lead = 0;
  while (lead < m.size() && m[lead].kind == ConstraintKind::Coincident) ++lead;
  out.insert(out.end(), m.begin(), m.begin() + static_cast<std::ptrdiff_t>(lead));
  out.insert(out.end(), a.begin(), a.end());
  out.insert(out.end(), m.begin() + static_cast<std::ptrdiff_t>(lead), m.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Adds to the drawing as it goes. When it stops early, the constraints added up to then stay,
// their ids are returned, and stopped is set.
AutoconstrainResult autoconstrain_entities(doc::Drawing& d, std::span<const doc::Handle> handles,
                                           const InferenceSettings& settings) {
  AutoconstrainResult out;
  const std::vector<doc::Constraint> proposals = infer_constraints(d, handles, settings);
  // A drawing whose dimensional values cannot be evaluated takes no new constraint.
  auto state = build_autoconstrain_state(d, {});
  if (!state) return out;
  for (const doc::Constraint& c : proposals) {
    // Checked before each attempt, so the attempt that passes the threshold is still completed and
    // the next one is not begun.
    if (state->work > 2e7) {
      out.stopped = true;
      break;
    }
    // Each proposal is tried against the state left by those before it, so an earlier one has
    // precedence over a later one that conflicts with it.
    auto id = try_add_inferred_constraint(*state, d, c);
    if (id) {
      // Any error other than TooLarge costs only this proposal, and the loop moves on to the next.
      out.ids.push_back(*id);
    } else if (id.error().kind == SolveError::Kind::TooLarge) {
      out.stopped = true;
      break;
    }
  }
  return out;
}

}  // namespace quodra::constraints
