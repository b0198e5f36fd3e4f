// Face tracing, pruning and components of the hatch boundary graph.
#include "geom/hatch/face_tracing.h"

#include <algorithm>
#include <cmath>

namespace quodra::geom {

namespace {
double direction(Vec2 from, Vec2 to) { return normalize_angle(std::atan2(to.y - from.y, to.x - from.x)); }
}  // namespace

std::optional<std::vector<std::size_t>> trace_face(const BoundaryGraph& graph, std::size_t a, std::size_t b,
                                                   std::size_t max_steps) {
  const std::size_t nv = graph.vertices.size();
  std::vector<std::size_t> path{a};
  std::size_t previous = a, current = b, steps = 0;
  while (true) {
    path.push_back(current);
    if (previous >= nv || current >= nv || current >= graph.adjacency.size()) return std::nullopt;
    const Vec2 here = graph.vertices[current];
    const double theta_in = direction(here, graph.vertices[previous]);
    ++steps;
    const auto& adj = graph.adjacency[current];
    std::optional<std::size_t> chosen;
    double best = 0;
    for (std::size_t w : adj) {
      if (w == previous && adj.size() > 1) continue;
      if (w >= nv) return std::nullopt;
      double delta = normalize_angle(theta_in - direction(here, graph.vertices[w]));
      if (delta < 1e-12) delta = kTau;
      if (!chosen || delta < best) {
        chosen = w;
        best = delta;
      }
    }
    if (!chosen) return std::nullopt;
    if (current == a && *chosen == b) {
      path.pop_back();
      return path;
    }
    previous = current;
    current = *chosen;
    if (steps == max_steps) return std::nullopt;
  }
}

bool point_in_polygon(const std::vector<Vec2>& points, Vec2 q) {
  const std::size_t n = points.size();
  if (n == 0) return false;
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    Vec2 a = points[j], b = points[i];
    if ((a.y > q.y) != (b.y > q.y)) {
      double x = a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x > q.x) inside = !inside;
    }
  }
  return inside;
}

double polygon_signed_area(const std::vector<Vec2>& points) {
  if (points.size() < 3) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 1; i + 1 < points.size(); ++i) sum += cross(points[i] - points[0], points[i + 1] - points[0]);
  return sum / 2;
}

std::optional<std::vector<std::size_t>> face_at_point(const BoundaryGraph& graph, Vec2 p) {
  const std::size_t n = graph.vertices.size();
  struct Hit {
    double x;
    std::size_t a, b;
  };
  std::vector<Hit> hits;
  for (std::size_t u = 0; u < n && u < graph.adjacency.size(); ++u) {
    for (std::size_t v : graph.adjacency[u]) {
      if (!(u < v) || v >= n) continue;
      Vec2 pu = graph.vertices[u], pv = graph.vertices[v];
      if ((pu.y > p.y) == (pv.y > p.y)) continue;
      double x = pu.x + (p.y - pu.y) * (pv.x - pu.x) / (pv.y - pu.y);
      if (x > p.x) hits.push_back({x, u, v});
    }
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& l, const Hit& r) { return total_less(l.x, r.x); });
  const std::size_t max_steps = std::max<std::size_t>(16, 2 * n);
  // The first edge of a component met by the ray borders the component's face around
  // the point. When the trace from it is not accepted, that face is the component's
  // outside (a clockwise loop, or a tree walked both ways), and no later edge of the
  // component can give a face around the point either. Such hits are passed over
  // without a trace, so a row of islands or strokes right of the pick cannot use up the
  // attempts before the ray reaches the real boundary. That holds only where the first
  // crossing is clear: a hit within rounding of another (the ray through a vertex, or
  // the tip of a notch it only touches) or of the point itself (a pick on the edge) may
  // border another face, and decides nothing. A face walk stays inside its component
  // and uses each directed edge once, so the first traces of all components together
  // cost no more than the graph's size; repeated traces of one component (after an
  // inconclusive first one) are capped at 64.
  const std::vector<std::size_t> comp = graph_components(graph);
  std::vector<char> seen, outside;
  // A walk that comes back to its first edge takes at most one step per directed edge
  // of its component; a longer one never comes back, so it may stop there.
  std::vector<std::size_t> directed_edges;
  if (!comp.empty()) {
    std::size_t ncomp = *std::max_element(comp.begin(), comp.end()) + 1;
    seen.assign(ncomp, 0);
    outside.assign(ncomp, 0);
    directed_edges.assign(ncomp, 0);
    for (std::size_t v = 0; v < n && v < graph.adjacency.size(); ++v) directed_edges[comp[v]] += graph.adjacency[v].size();
  }
  std::size_t attempts = 0;
  std::vector<Vec2> polygon;
  auto apart = [](double u, double v) { return std::fabs(u - v) > 1e-12 * std::fmax(1.0, std::fmax(std::fabs(u), std::fabs(v))); };
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const Hit& hit = hits[i];
    const std::size_t c = comp[hit.a];
    if (outside[c]) continue;
    const bool first_of_component = !seen[c];
    seen[c] = 1;
    if (!first_of_component && ++attempts > 64) break;
    const bool decides = first_of_component && apart(hit.x, p.x) && (i == 0 || apart(hit.x, hits[i - 1].x)) &&
                         (i + 1 == hits.size() || apart(hit.x, hits[i + 1].x));
    std::size_t a = hit.a, b = hit.b;
    Vec2 pa = graph.vertices[a], pb = graph.vertices[b];
    const std::size_t steps = std::min(max_steps, directed_edges[c] + 4);
    auto face = cross(pb - pa, p - pa) > 0 ? trace_face(graph, a, b, steps) : trace_face(graph, b, a, steps);
    if (!face) continue;
    if (face->size() < 3) {
      if (decides) outside[c] = 1;
      continue;
    }
    polygon.clear();
    bool valid = true;
    for (std::size_t v : *face) {
      if (v >= n) {
        valid = false;
        break;
      }
      polygon.push_back(graph.vertices[v]);
    }
    if (!valid) continue;
    double area = polygon_signed_area(polygon);
    if (area > 0 && point_in_polygon(polygon, p)) return face;
    if (decides) outside[c] = 1;
  }
  return std::nullopt;
}

std::optional<std::vector<std::size_t>> outer_boundary_walk(const BoundaryGraph& graph, std::size_t v,
                                                            std::size_t max_steps) {
  const std::size_t n = graph.vertices.size();
  if (v >= n || v >= graph.adjacency.size() || graph.adjacency[v].empty()) return std::nullopt;
  std::optional<std::size_t> chosen;
  double best = 0;
  for (std::size_t u : graph.adjacency[v]) {
    if (u >= n) continue;
    double angle = direction(graph.vertices[v], graph.vertices[u]);
    if (angle > kPi) angle -= kTau;
    if (!chosen || !total_less(angle, best)) {
      chosen = u;
      best = angle;
    }
  }
  if (!chosen) return std::nullopt;
  auto face = trace_face(graph, v, *chosen, max_steps);
  if (!face) return std::nullopt;
  for (std::size_t i : *face)
    if (i >= n) return std::nullopt;
  std::reverse(face->begin(), face->end());
  return face;
}

std::vector<Vec2> vertex_points(const BoundaryGraph& graph, const std::vector<std::size_t>& indices) {
  std::vector<Vec2> points;
  points.reserve(indices.size());
  for (std::size_t i : indices) points.push_back(graph.vertices.at(i));
  return points;
}

std::vector<std::size_t> walk_sources(const BoundaryGraph& graph, const std::vector<std::size_t>& walk) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < walk.size(); ++i) {
    auto it = graph.edge_sources.find(edge_key(walk[i], walk[(i + 1) % walk.size()]));
    if (it != graph.edge_sources.end()) out.push_back(it->second);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

BoundaryGraph prune_dangling_edges(const BoundaryGraph& graph) {
  BoundaryGraph out;
  out.vertices = graph.vertices;
  out.adjacency = graph.adjacency;
  auto& adj = out.adjacency;
  std::vector<std::size_t> stack;
  for (std::size_t v = 0; v < adj.size(); ++v)
    if (adj[v].size() == 1) stack.push_back(v);
  // Pop from the end: the highest index first.
  while (!stack.empty()) {
    std::size_t v = stack.back();
    stack.pop_back();
    if (adj[v].size() != 1) continue;
    std::size_t u = adj[v].front();
    adj[v].clear();
    if (u < adj.size() && !adj[u].empty()) {
      std::erase(adj[u], v);
      if (adj[u].size() == 1) stack.push_back(u);
    }
  }
  return out;
}

std::vector<std::size_t> graph_components(const BoundaryGraph& graph) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const std::size_t n = graph.vertices.size();
  std::vector<std::size_t> comp(n, kNone);
  std::size_t next = 0;
  std::vector<std::size_t> stack;
  for (std::size_t s = 0; s < n; ++s) {
    if (comp[s] != kNone) continue;
    stack.push_back(s);
    while (!stack.empty()) {
      std::size_t v = stack.back();
      stack.pop_back();
      if (v >= n || comp[v] != kNone) continue;
      comp[v] = next;
      if (v < graph.adjacency.size())
        for (std::size_t w : graph.adjacency[v]) stack.push_back(w);
    }
    ++next;
  }
  return comp;
}

}  // namespace quodra::geom
