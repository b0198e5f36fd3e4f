// Fill triangulation: the GLU tessellator, which handles holes, crossings and both
// winding rules on the CPU without a GL context; and a scan-line filler of our own,
// bounded in work and output, for input the tessellator is not trusted with.
#include "render/tessellate.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <utility>

namespace quodra::render {

namespace {

using geom::Vec2;
using Rings = std::vector<std::vector<Vec2>>;

// One Sink serves one tessellate call: gluTessBeginPolygon hands its address to the `_DATA`
// callbacks, which append to it.
struct Sink {
  std::vector<Vec2> out;
  // This has to be a deque: the tessellator keeps pointers into these arrays until the polygon
  // ends, and push_back on a deque leaves earlier elements where they are, where a vector would
  // move them as it grows.
  std::deque<std::array<GLdouble, 3>> extra;  // vertices the tessellator makes at crossings
  bool failed = false;
};

#ifndef CALLBACK
#define CALLBACK
#endif

// `data` is either a ring vertex given to gluTessVertex or one made by on_combine. Both are arrays
// of three doubles, so one cast serves them, and z is dropped.
void CALLBACK on_vertex(void* data, void* sink) {
  const auto* v = static_cast<const GLdouble*>(data);
  static_cast<Sink*>(sink)->out.push_back({v[0], v[1]});
}
void CALLBACK on_edge_flag(GLboolean, void*) {}  // forces plain triangles
void CALLBACK on_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* sink) {
  auto* s = static_cast<Sink*>(sink);
  s->extra.push_back({coords[0], coords[1], 0.0});
  *out = s->extra.back().data();
}
void CALLBACK on_error(GLenum, void* sink) { static_cast<Sink*>(sink)->failed = true; }

struct TessDeleter {
  void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};

// The tessellator on finite rings; the scan-line filler when it reports an error.
std::vector<Vec2> tessellate(const Rings& rings, FillRule rule) {
  // Holds the coordinates for the whole run. GLU keeps the pointers it is given, so nothing here
  // may be added or moved after the first gluTessVertex.
  std::vector<std::vector<std::array<GLdouble, 3>>> coords;
  for (const auto& ring : rings) {
    if (ring.size() < 3) continue;
    std::vector<std::array<GLdouble, 3>>& c = coords.emplace_back();
    c.reserve(ring.size());
    for (Vec2 p : ring) c.push_back({p.x, p.y, 0.0});
  }
  if (coords.empty()) return {};
  std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
  // The scan-line filler takes no rule and fills even-odd, here and after a reported error below.
  if (!tess) return triangulate_rings(rings);
  Sink sink;
  using Fn = void(CALLBACK*)();
  gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<Fn>(&on_vertex));
  // With an edge flag callback set, GLU emits separate triangles instead of fans and strips, so
  // on_vertex can append points without knowing the primitive type.
  gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Fn>(&on_edge_flag));
  gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<Fn>(&on_combine));
  gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<Fn>(&on_error));
  gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE,
                  rule == FillRule::NonZero ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
  // The rings lie in the plane z = 0, so the normal is given and GLU need not work one out from
  // the points.
  gluTessNormal(tess.get(), 0.0, 0.0, 1.0);
  gluTessBeginPolygon(tess.get(), &sink);
  for (auto& ring : coords) {
    gluTessBeginContour(tess.get());
    // The first pointer is read as the position, the second comes back as `data` in on_vertex.
    for (auto& v : ring) gluTessVertex(tess.get(), v.data(), v.data());
    gluTessEndContour(tess.get());
  }
  gluTessEndPolygon(tess.get());
  if (sink.failed) return triangulate_rings(rings);
  // Keeps whole triangles only: 8 points become 6.
  sink.out.resize(sink.out.size() / 3 * 3);
  // A member of a local is not moved implicitly, so without std::move the points would be copied.
  return std::move(sink.out);
}

// ---- Scan-line filler ------------------------------------------------------------------

constexpr double kFlatEdge = 1e-15;  // edges no taller than this are horizontal
// The least height of a band or of a piece cut from one; heights closer than this count as the
// same.
constexpr double kNearHeight = 1e-12;

struct Edge {
  Vec2 lo, hi;  // lo.y < hi.y
  // The division relies on for_each_scan_edge having dropped flat edges. From (0, 0) to (4, 2),
  // x_at(1) is 2.
  double x_at(double y) const { return lo.x + (y - lo.y) / (hi.y - lo.y) * (hi.x - lo.x); }
};

// Where an edge meets one piece of a band: x at its middle, at its lower end `s` and at its upper
// end `u`.
struct Crossing {
  double xm, xs, xu;
};

}  // namespace

namespace {

// Calls `edge` with each edge of the rings the scan-line filler works with, while it
// returns true; false when it stopped.
template <class F>
bool for_each_scan_edge(const Rings& rings, F edge) {
  for (const auto& ring : rings) {
    if (ring.size() < 3) continue;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
      // A flat edge bounds nothing from left or right, so the filler can do without it. A point
      // that is not finite takes both of its edges with it.
      if (!geom::is_finite(a) || !geom::is_finite(b) || !(std::abs(a.y - b.y) > kFlatEdge)) continue;
      if (!edge(a, b)) return false;
    }
  }
  return true;
}

}  // namespace

bool scan_fill_too_large(const Rings& rings) {
  std::size_t n = 0;
  // Stops at the first edge past the limit: exactly kMaxScanFillEdges still fits, as it does in
  // triangulate_rings, which walks the same edges.
  return !for_each_scan_edge(rings, [&](Vec2, Vec2) { return ++n <= kMaxScanFillEdges; });
}

std::vector<Vec2> triangulate_rings(const Rings& rings) {
  std::vector<Edge> edges;
  const bool all = for_each_scan_edge(rings, [&](Vec2 a, Vec2 b) {
    if (edges.size() == kMaxScanFillEdges) return false;
    // Turning each edge upwards loses its direction, so winding numbers cannot be counted later
    // and the fill is even-odd.
    edges.push_back(a.y < b.y ? Edge{a, b} : Edge{b, a});
    return true;
  });
  if (!all) return {};
  if (edges.empty()) return {};

  std::vector<double> heights;
  heights.reserve(edges.size() * 2);
  for (const Edge& e : edges) heights.insert(heights.end(), {e.lo.y, e.hi.y});
  std::sort(heights.begin(), heights.end());
  std::vector<double> limits;
  for (double y : heights)
    if (limits.empty() || y - limits.back() >= kNearHeight) limits.push_back(y);
  // In order of lower end, `next` only moves forward and each edge enters `active` once.
  std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.lo.y < b.lo.y; });

  std::vector<Vec2> out;
  std::vector<const Edge*> active;
  std::vector<std::pair<Crossing, const Edge*>> row;
  std::vector<double> cuts;
  std::vector<std::pair<double, double>> stack;
  std::size_t next = 0, budget = kMaxScanFillSplits;
  for (std::size_t k = 0; k + 1 < limits.size(); ++k) {
    // Edges are tested against the middle of the band, not its limits, because merged heights may
    // put an edge's end slightly off a limit.
    const double band_mid = (limits[k] + limits[k + 1]) / 2;
    while (next < edges.size() && edges[next].lo.y <= band_mid) active.push_back(&edges[next++]);
    std::erase_if(active, [&](const Edge* e) { return e->hi.y <= band_mid; });
    stack.assign(1, {limits[k], limits[k + 1]});
    while (!stack.empty()) {
      const auto [s, u] = stack.back();
      stack.pop_back();
      const double m = (s + u) / 2;
      row.clear();
      for (const Edge* e : active) row.push_back({{e->x_at(m), e->x_at(s), e->x_at(u)}, e});
      std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first.xm < b.first.xm; });
      cuts.clear();
      for (std::size_t j = 0; budget > 0 && j + 1 < row.size(); ++j) {
        const Crossing& a = row[j].first;
        const Crossing& b = row[j + 1].first;
        // The row is sorted at the middle, so a neighbouring pair out of order at either end
        // crosses inside the piece. With s = 0, u = 3, a running from x 0 to 3 and b upright at 2:
        // ds = -2, du = 1, t = 2/3, and the cut is at y = 2.
        if (!(a.xs > b.xs || a.xu > b.xu)) continue;
        const double ds = a.xs - b.xs, du = a.xu - b.xu;
        const double t = ds / (ds - du);
        const double y = s + t * (u - s);
        // Crossings at the ends of the piece need no cut, and without this test a piece could be
        // split into slivers again and again.
        if (std::isfinite(t) && y - s > kNearHeight && u - y > kNearHeight) cuts.push_back(y);
      }
      if (!cuts.empty()) {
        std::sort(cuts.begin(), cuts.end());
        std::size_t kept = 0;
        for (double y : cuts)
          if (kept == 0 || y - cuts[kept - 1] >= kNearHeight) cuts[kept++] = y;
        // Once the budget is spent no more cuts are made, and the remaining pieces are filled as
        // they stand.
        cuts.resize(std::min(kept, budget));
        budget -= cuts.size();
        // Pushed highest first, so that the lowest piece is worked next.
        double top = u;
        // For a piece from 0 to 10 with cuts 3 and 7 this pushes 7–10 and 3–7, then 0–3 after the
        // loop. Each is measured afresh, since the order of its edges may differ and new
        // neighbours may cross.
        for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
          stack.emplace_back(*it, top);
          top = *it;
        }
        stack.emplace_back(s, top);
        continue;
      }
      // Even-odd: the inside lies between edges 0 and 1, 2 and 3, and so on. Each pair bounds a
      // trapezoid, written as two triangles.
      for (std::size_t j = 0; j + 1 < row.size(); j += 2) {
        const Crossing& a = row[j].first;
        const Crossing& b = row[j + 1].first;
        out.insert(out.end(), {{a.xs, s}, {b.xs, s}, {b.xu, u}, {a.xs, s}, {b.xu, u}, {a.xu, u}});
      }
      // Checked after a whole piece, so the result ends on a full triangle but may pass the limit
      // by one piece.
      if (out.size() > kMaxScanFillPoints) return out;
    }
  }
  return out;
}

std::vector<Vec2> triangulate_polygon(const Rings& rings, FillRule rule) {
  const auto first = std::find_if(rings.begin(), rings.end(), [](const auto& r) { return !r.empty(); });
  if (first == rings.end()) return {};
  const Vec2 origin = first->front();
  std::size_t points = 0;
  // Reach is measured from the first point, not from zero: a small ring far out in the drawing
  // still goes to the tessellator.
  bool tessellate_ok = geom::is_finite(origin);
  for (const auto& ring : rings) {
    points += ring.size();
    for (Vec2 p : ring)
      if (!geom::is_finite(p) || std::abs(p.x - origin.x) > kMaxTessellatedFillReach ||
          std::abs(p.y - origin.y) > kMaxTessellatedFillReach)
        tessellate_ok = false;
  }
  if (!tessellate_ok || points > kMaxTessellatedFillPoints) return triangulate_rings(rings);
  Rings moved = rings;
  for (auto& ring : moved)
    for (Vec2& p : ring) p = p - origin;
  std::vector<Vec2> out = tessellate(moved, rule);
  for (Vec2& p : out) p = p + origin;
  return out;
}

}  // namespace quodra::render
