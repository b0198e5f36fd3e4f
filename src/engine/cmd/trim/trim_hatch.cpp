// Trimming a hatch: the boundary loops and the cutting edges divide the plane into
// faces; the face under the pick leaves the hatched area, and the new loops are traced
// along the graph edges that separate what stays hatched from what does not.
#include "engine/cmd/trim/trim_hatch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "engine/edges/search_region.h"
#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/hatch/boundary_graph.h"
#include "geom/hatch/face_tracing.h"
#include "geom/hatch/hatch_region.h"
#include "geom/intersect.h"
#include "render/hatch/hatch_prepare.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// Limits that bound the work of one trim; past them the hatch is refused rather than
// traced for minutes.
constexpr std::size_t kMaxLoops = 5000;
constexpr std::size_t kMaxLoopVertices = 20000;
constexpr double kMaxCrossingPairs = 4'000'000;
constexpr std::size_t kMaxGraphVertices = 200000;

CommandError too_complex() { return CommandError::message("The hatch is too complex to trim."); }
CommandError cannot_trim() { return CommandError::message("Cannot trim that hatch."); }
CommandError pick_inside() { return CommandError::message("Pick a point inside the hatched area."); }

// Polygons with their boxes, so that a point tests only those whose box holds it.
struct BoxedPolygons {
  std::vector<const std::vector<Vec2>*> polygons;
  std::vector<geom::Extents> boxes;

  void add(const std::vector<Vec2>& polygon) {
    geom::Extents b;
    for (Vec2 q : polygon) b.add(q);
    polygons.push_back(&polygon);
    boxes.push_back(b);
  }
  bool holds(std::size_t i, Vec2 p) const {
    const geom::Extents& b = boxes[i];
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y &&
           geom::point_in_polygon(*polygons[i], p);
  }
  // Inside by the even-odd rule.
  bool inside(Vec2 p) const {
    bool in = false;
    for (std::size_t i = 0; i < polygons.size(); ++i)
      if (holds(i, p)) in = !in;
    return in;
  }
  bool inside_any(Vec2 p) const {
    for (std::size_t i = 0; i < polygons.size(); ++i)
      if (holds(i, p)) return true;
    return false;
  }
};

// The arcs a trimmed hatch's new loops can run along: those of its own loops and the
// arc cutting edges.
std::vector<geom::ArcGeom> source_arcs(const doc::Hatch& hatch, const EdgeSegments& edges) {
  std::vector<geom::ArcGeom> out;
  auto take = [&](const geom::Segment& s) {
    const auto* a = std::get_if<geom::ArcSegment>(&s);
    if (!a || !(a->arc.radius > 0) || !std::isfinite(a->arc.radius) || !geom::is_finite(a->arc.center)) return;
    out.push_back(a->arc);  // start to end is its counter-clockwise sweep, whichever way it runs
  };
  for (const doc::HatchLoop& l : hatch.loops)
    for (const geom::Segment& s : geom::polyline_segments({l.vertices, true})) take(s);
  for (const geom::Segment& e : edges) take(e);
  return out;
}

// The source arcs with a look-up of those whose box (grown by `near`) holds a point:
// sorted by the boxes' left edges, a point looks only at arcs that begin within the
// widest box's width to its left. Arcs of one circle (a circular loop's two halves,
// say) share one circle number, so that a run may pass from one to the other.
struct ArcIndex {
  std::vector<geom::ArcGeom> arcs;
  std::vector<std::size_t> circle_of;
  std::vector<std::pair<geom::Extents, std::size_t>> by_left;
  double widest = 0;

  ArcIndex(std::vector<geom::ArcGeom> source, double near) : arcs(std::move(source)), circle_of(arcs.size()) {
    std::vector<std::size_t> by_x(arcs.size());
    for (std::size_t k = 0; k < arcs.size(); ++k) by_x[k] = k;
    std::ranges::sort(by_x, [&](std::size_t a, std::size_t b) { return arcs[a].center.x < arcs[b].center.x; });
    for (std::size_t i = 0; i < by_x.size(); ++i) {
      const geom::ArcGeom& a = arcs[by_x[i]];
      circle_of[by_x[i]] = by_x[i];
      for (std::size_t j = i; j-- > 0 && arcs[by_x[j]].center.x >= a.center.x - near;)
        if (geom::length(arcs[by_x[j]].center - a.center) <= near && std::fabs(arcs[by_x[j]].radius - a.radius) <= near) {
          circle_of[by_x[i]] = circle_of[by_x[j]];
          break;
        }
    }
    for (std::size_t k = 0; k < arcs.size(); ++k) {
      const geom::Extents b = geom::arc_bounds(arcs[k]);
      if (b.is_empty()) continue;
      by_left.push_back({{{b.min.x - near, b.min.y - near}, {b.max.x + near, b.max.y + near}}, k});
      widest = std::max(widest, by_left.back().first.max.x - by_left.back().first.min.x);
    }
    std::ranges::sort(by_left, [](const auto& a, const auto& b) { return a.first.min.x < b.first.min.x; });
  }

  // Calls f with each arc whose box holds p, until it answers true.
  template <class F>
  void around(Vec2 p, F f) const {
    auto it = std::ranges::lower_bound(by_left, p.x - widest, {}, [](const auto& e) { return e.first.min.x; });
    for (; it != by_left.end() && it->first.min.x <= p.x; ++it) {
      const geom::Extents& b = it->first;
      if (p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && f(it->second)) return;
    }
  }
};

// The turn about the centre from a to b, in (−π, π].
double turn_about(Vec2 c, Vec2 a, Vec2 b) {
  double t = std::atan2(b.y - c.y, b.x - c.x) - std::atan2(a.y - c.y, a.x - c.x);
  while (t > geom::kPi) t -= geom::kTau;
  while (t <= -geom::kPi) t += geom::kTau;
  return t;
}

// The traced loop with each run of chords along one source circle made an arc again:
// the run's first point carries the bulge of the run's whole turn. Chords lie on an arc
// when both ends lie within `near` of it and the chord strays no farther from the
// circle than the flattening did; anything else stays straight.
std::vector<geom::PolyVertex> loop_with_arcs(std::vector<Vec2> pts, const ArcIndex& index, double flatten_tol,
                                             double near) {
  const std::size_t n = pts.size();
  const std::vector<geom::ArcGeom>& arcs = index.arcs;
  auto on_arc = [&](const geom::ArcGeom& a, Vec2 p) {
    const double r = geom::length(p - a.center);
    if (!(std::fabs(r - a.radius) <= near)) return false;
    const double th = geom::normalize_angle(std::atan2(p.y - a.center.y, p.x - a.center.x));
    const double slack = near / a.radius;
    const double sweep = geom::arc_sweep(a.start_angle, a.end_angle);
    return geom::normalize_angle(th - a.start_angle) <= sweep + slack ||
           geom::normalize_angle(a.start_angle - th) <= slack;
  };
  std::vector<std::ptrdiff_t> arc_of(n, -1);
  std::vector<double> turn(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 p = pts[i], q = pts[(i + 1) % n];
    const double half = geom::length(q - p) / 2;
    index.around(p, [&](std::size_t k) {
      const geom::ArcGeom& a = arcs[k];
      if (half > a.radius) return false;
      const double sagitta = a.radius - std::sqrt(a.radius * a.radius - half * half);
      if (sagitta > 2 * flatten_tol + near || !on_arc(a, p) || !on_arc(a, q)) return false;
      arc_of[i] = static_cast<std::ptrdiff_t>(index.circle_of[k]);
      turn[i] = turn_about(a.center, p, q);
      return true;
    });
  }
  // Where a run meets another piece the traced point lies on a chord, a little inside
  // the circle; the meeting point of the two true supports puts it back on both.
  auto support = [&](std::size_t i) -> geom::Segment {
    if (arc_of[i] < 0) return geom::LineGeom{pts[i], pts[(i + 1) % n]};
    const geom::ArcGeom& a = arcs[static_cast<std::size_t>(arc_of[i])];
    return geom::ArcSegment{{a.center, a.radius, 0.0, kFullCircleEnd}, true};
  };
  std::vector<Vec2> met = pts;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t before = (i + n - 1) % n;
    if (arc_of[before] == arc_of[i]) continue;
    double best = 2 * near;
    for (Vec2 x : geom::segment_intersections(support(before), support(i), true))
      if (const double d = geom::length(x - pts[i]); d <= best) best = d, met[i] = x;
  }
  pts = std::move(met);
  for (std::size_t i = 0; i < n; ++i)
    if (arc_of[i] >= 0) turn[i] = turn_about(arcs[static_cast<std::size_t>(arc_of[i])].center, pts[i], pts[(i + 1) % n]);
  auto joins = [&](std::size_t i, std::size_t j) {  // chord j continues the run of chord i
    return arc_of[i] >= 0 && arc_of[i] == arc_of[j] && (turn[i] > 0) == (turn[j] > 0);
  };
  std::vector<geom::PolyVertex> out;
  std::size_t start = n;
  for (std::size_t i = 0; i < n && start == n; ++i)
    if (!joins((i + n - 1) % n, i)) start = i;
  if (start == n) {  // the whole loop follows one circle: two half turns
    const std::size_t m = n / 2;
    double first = 0, second = 0;
    for (std::size_t i = 0; i < n; ++i) (i < m ? first : second) += turn[i];
    return {{pts[0], std::tan(first / 4), 0.0, 0.0}, {pts[m], std::tan(second / 4), 0.0, 0.0}};
  }
  for (std::size_t done = 0; done < n;) {
    const std::size_t i = (start + done) % n;
    double total = turn[i];
    std::size_t len = 1;
    while (done + len < n && joins((i + len - 1) % n, (i + len) % n)) total += turn[(i + len) % n], ++len;
    out.push_back({pts[i], arc_of[i] >= 0 ? std::tan(total / 4) : 0.0, 0.0, 0.0});
    done += len;
  }
  return out;
}

// The pick where a region can be found from it: a pick on an edge or just outside the
// hatched area is moved off the nearest edge, along its normal, by growing steps until
// it lies inside the area and on no edge. The first `rings` chains are the loops; the
// rest are cutting edges, of which only the parts inside the area are edges there.
std::optional<Vec2> place_pick(const std::vector<std::vector<Vec2>>& chains, std::size_t rings,
                               const BoxedPolygons& hatched, Vec2 pick, double size) {
  const double on_edge = 1e-7 * size;
  auto nearest = [&](Vec2 p, bool any_cutter) {
    struct Hit {
      double distance = std::numeric_limits<double>::infinity();
      Vec2 at, normal;
    } best;
    for (std::size_t c = 0; c < chains.size(); ++c)
      for (std::size_t i = 0; i + 1 < chains[c].size(); ++i) {
        const Vec2 a = chains[c][i], b = chains[c][i + 1], d = b - a;
        const double len2 = geom::dot(d, d);
        const double t = len2 > 0 ? std::clamp(geom::projection_ratio(p - a, d), 0.0, 1.0) : 0.0;
        const Vec2 at = a + d * t;
        if (c >= rings && !any_cutter && !hatched.inside(at)) continue;
        if (const double dist = geom::length(p - at); dist < best.distance) {
          const double len = std::sqrt(len2);
          best = {dist, at, len > 1e-9 ? Vec2{-d.y / len, d.x / len} : Vec2{0, 0}};
        }
      }
    return best;
  };
  auto usable = [&](Vec2 p) { return hatched.inside(p) && !(nearest(p, true).distance <= on_edge); };
  if (usable(pick)) return pick;
  const auto hit = nearest(pick, false);
  if (!std::isfinite(hit.distance)) return std::nullopt;
  for (double f : {1e-6, 1e-5, 1e-4, 1e-3, 1e-2})
    for (double side : {1.0, -1.0})
      if (const Vec2 p = hit.at + hit.normal * (side * f * size); usable(p)) return p;
  return std::nullopt;
}

}  // namespace

std::expected<std::vector<doc::EntityKind>, CommandError> trim_hatch_at_pick(const doc::Hatch& hatch,
                                                                             const EdgeSegments& edges, Vec2 pick) {
  std::size_t vertex_count = 0;
  for (const doc::HatchLoop& l : hatch.loops) vertex_count += l.vertices.size();
  if (hatch.loops.size() > kMaxLoops || vertex_count > kMaxLoopVertices) return std::unexpected(too_complex());
  {
    geom::Extents finite;
    for (const doc::HatchLoop& l : hatch.loops)
      for (const geom::PolyVertex& v : l.vertices)
        if (geom::is_finite(v.p)) finite.add(v.p);
    const double size0 = finite.is_empty() ? 0.0 : std::max(finite.max.x - finite.min.x, finite.max.y - finite.min.y);
    if (!(size0 > 0) || !std::isfinite(size0) || !geom::is_finite(pick)) return std::unexpected(cannot_trim());
  }
  geom::Extents box;
  std::vector<std::vector<Vec2>> loops;
  // The loops' arcs count: a circular loop's two vertices alone span no height.
  for (const doc::HatchLoop& l : hatch.loops) {
    const geom::Extents b = geom::polyline_bounds({l.vertices, true});
    if (!geom::is_finite(b.min) || !geom::is_finite(b.max)) continue;
    box.add(b.min);
    box.add(b.max);
  }
  if (box.is_empty()) return std::unexpected(cannot_trim());
  const double diag = std::max(geom::length(box.max - box.min), 1e-9);
  const double size = std::max(box.max.x - box.min.x, box.max.y - box.min.y);
  if (!(size > 0) || !std::isfinite(diag)) return std::unexpected(cannot_trim());
  const double tol = diag * 1e-5;
  // The loops as they are filled when drawn: duplicates once, islands deeper than the
  // island style fills left out, so that what stays hatched is what was seen hatched.
  loops = render::hatch_fill_loops(hatch, tol);
  if (loops.empty()) return std::unexpected(cannot_trim());
  // The cutting edges that reach the hatch, cut down to its box (grown a little) so
  // that very long edges do not swamp the graph's precision.
  const geom::Extents grown{{box.min.x - diag * 0.01, box.min.y - diag * 0.01},
                            {box.max.x + diag * 0.01, box.max.y + diag * 0.01}};
  std::vector<std::vector<Vec2>> chains;
  for (const auto& l : loops) {
    chains.push_back(l);
    chains.back().push_back(l.front());
  }
  bool crosses = false;
  std::size_t cutters = 0;
  for (const geom::Segment& e : edges) {
    std::vector<Vec2> pts;
    if (const auto* line = std::get_if<geom::LineGeom>(&e)) {
      if (!geom::is_finite(line->start) || !geom::is_finite(line->end)) continue;
      const Vec2 d = line->end - line->start;
      double t0 = 0, t1 = 1;
      const double k[4] = {-d.x, d.x, -d.y, d.y};
      const double q[4] = {line->start.x - grown.min.x, grown.max.x - line->start.x, line->start.y - grown.min.y,
                           grown.max.y - line->start.y};
      bool keep = true;
      for (int i = 0; i < 4 && keep; ++i) {
        if (k[i] == 0) {
          keep = q[i] >= 0;
        } else if (k[i] < 0) {
          t0 = std::max(t0, q[i] / k[i]);
        } else {
          t1 = std::min(t1, q[i] / k[i]);
        }
        if (t0 > t1) keep = false;
      }
      if (!keep) continue;
      pts = {line->start + d * t0, line->start + d * t1};
    } else {
      // Arcs that cannot reach the hatch would only fill the graph with points.
      const geom::ArcGeom& a = std::get<geom::ArcSegment>(e).arc;
      if (!(a.radius > 0) || !std::isfinite(a.radius) || !geom::is_finite(a.center)) continue;
      const geom::Extents b = geom::arc_bounds(a);
      if (b.is_empty() || b.min.x > grown.max.x || b.max.x < grown.min.x || b.min.y > grown.max.y ||
          b.max.y < grown.min.y)
        continue;
      geom::segment_points(e, tol, pts);
    }
    ++cutters;
    // Every cutter is crossed with every loop segment and every earlier cutter.
    if (static_cast<double>(cutters) * static_cast<double>(cutters + vertex_count) > kMaxCrossingPairs)
      return std::unexpected(too_complex());
    for (const auto& l : loops)
      for (std::size_t i = 0; i < l.size() && !crosses; ++i)
        for (std::size_t k = 0; k + 1 < pts.size() && !crosses; ++k)
          crosses = geom::segment_segment_intersection({l[i], l[(i + 1) % l.size()]}, {pts[k], pts[k + 1]}).has_value();
    chains.push_back(std::move(pts));
  }
  BoxedPolygons hatched;
  for (const auto& l : loops) hatched.add(l);
  if (!crosses) return std::unexpected(no_cut_error());
  const auto placed = place_pick(chains, loops.size(), hatched, pick, size);
  if (!placed) return std::unexpected(pick_inside());
  pick = *placed;

  const double eps = diag * 1e-9;
  auto region = geom::hatch_region_at_point(chains, pick, eps, 0.0);
  auto built = geom::build_boundary_graph(chains, eps, 0.0);
  if (built && built->vertices.size() > kMaxGraphVertices) return std::unexpected(too_complex());
  if (!built) return std::unexpected(no_cut_error());
  if (!region) return std::unexpected(pick_inside());
  const geom::BoundaryGraph graph = geom::prune_dangling_edges(*built);
  BoxedPolygons picked_outer, picked_islands;
  picked_outer.add(region->outer);
  for (const geom::HatchIsland& i : region->islands) picked_islands.add(i.points);
  auto in_picked = [&](Vec2 p) { return picked_outer.inside_any(p) && !picked_islands.inside_any(p); };
  auto stays = [&](Vec2 p) { return hatched.inside(p) && !in_picked(p); };

  // The directed edges with what stays hatched on their left.
  std::unordered_map<std::size_t, std::vector<std::size_t>> next;
  std::size_t kept = 0;
  for (std::size_t u = 0; u < graph.vertices.size(); ++u)
    for (std::size_t v : graph.adjacency[u]) {
      if (v < u) continue;
      const Vec2 a = graph.vertices[u], b = graph.vertices[v], d = b - a;
      const double len = geom::length(d);
      if (len <= 0) continue;
      const Vec2 mid = a + d * 0.5, n = Vec2{-d.y, d.x} / len * std::min(len * 1e-3, diag * 1e-6);
      const bool left = stays(mid + n), right = stays(mid - n);
      if (left == right) continue;
      if (left)
        next[u].push_back(v);
      else
        next[v].push_back(u);
      ++kept;
    }
  const ArcIndex arcs(source_arcs(hatch, edges), 2 * tol + eps);
  std::vector<doc::HatchLoop> out_loops;
  std::vector<std::vector<Vec2>> out_polygons;
  std::size_t used = 0;
  while (used < kept) {
    auto start = std::ranges::find_if(next, [](const auto& kv) { return !kv.second.empty(); });
    if (start == next.end()) break;
    const std::size_t first = start->first;
    std::vector<Vec2> pts;
    std::size_t at = first;
    do {
      auto& outs = next[at];
      if (outs.empty()) break;
      const std::size_t to = outs.back();
      outs.pop_back();
      ++used;
      pts.push_back(graph.vertices[at]);
      at = to;
    } while (at != first && used <= kept);
    if (pts.size() < 3) continue;
    doc::HatchLoop loop;
    loop.outer = geom::polygon_signed_area(pts) > 0;
    loop.vertices = loop_with_arcs(pts, arcs, tol, 2 * tol + eps);
    out_loops.push_back(std::move(loop));
    out_polygons.push_back(std::move(pts));
  }
  // Cutting edges that bound no region (one that enters the hatch and ends inside it)
  // leave the picked area as the whole hatch: that is no trim, and the hatch must stay.
  if (out_loops.empty()) return std::unexpected(no_cut_error());
  doc::Hatch out = hatch;
  out.loops = std::move(out_loops);
  out.associative = false;  // its loops no longer follow the objects they came from
  // The new loops bound exactly the area that stays hatched, holes included. The island
  // style stays unless the loops now nest deeper than it fills (outer: one level,
  // ignore: none), where it would fill the holes the trim made: then normal.
  BoxedPolygons made;
  for (const auto& poly : out_polygons) made.add(poly);
  std::size_t deepest = 0;
  for (std::size_t i = 0; i < out_polygons.size(); ++i) {
    const Vec2 sample = (out_polygons[i][0] + out_polygons[i][1]) * 0.5;
    std::size_t depth = 0;
    for (std::size_t j = 0; j < out_polygons.size(); ++j)
      if (j != i && made.holds(j, sample)) ++depth;
    deepest = std::max(deepest, depth);
  }
  const std::optional<std::size_t> fills = hatch.style == 1   ? std::optional<std::size_t>(1)
                                           : hatch.style == 2 ? std::optional<std::size_t>(0)
                                                              : std::nullopt;
  if (fills && *fills < deepest) out.style = 0;
  return std::vector<doc::EntityKind>{std::move(out)};
}

}  // namespace quodra::engine
