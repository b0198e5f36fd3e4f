// Trimming a hatch: its usable loops become rings, and the rings with the parts of the
// cutting edges inside the hatch form a planar arrangement (welded vertices, edges
// split at every crossing, the half-edges fanned around each vertex). Its faces are
// traced with their region on the left; the face under the pick is removed with the
// islands inside it, and the half-edges between what stays and what went become the
// new loops.
#include "engine/cmd/trim/trim_hatch.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <optional>

#include "engine/edges/search_region.h"
#include "engine/hatches/hatch_trim_helpers.h"
#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/hatch/face_tracing.h"
#include "geom/intersect.h"
#include "geom/offset/piece_index.h"

namespace quodra::engine {

namespace {

using geom::Segment;
using geom::Vec2;

// Limits that bound the work of one trim; past them the hatch is refused rather than
// traced for minutes.
constexpr std::size_t kMaxLoops = 5000;
constexpr std::size_t kMaxLoopVertices = 20000;
constexpr double kMaxCrossingPairs = 4'000'000;
constexpr std::size_t kMaxEdges = 20000;
constexpr std::size_t kMaxArcSpanPieces = 8;

CommandError too_complex() { return CommandError::message("The hatch is too complex to trim."); }
CommandError cannot_trim() { return CommandError::message("Cannot trim that hatch."); }
CommandError pick_inside() { return CommandError::message("Pick a point inside the hatched area."); }

struct BoundaryRing {
  std::vector<Segment> chain;
  std::vector<Vec2> polygon;
  bool interior_left = false;
};

struct ArrangementEdge {
  Segment segment;  // from `from` to `to` in its direction of travel
  std::size_t from = 0, to = 0;
  bool is_cutter = false;
  bool interior_left = false;
};

bool segment_is_finite(const Segment& s) {
  if (const auto* a = std::get_if<geom::ArcSegment>(&s))
    return geom::is_finite(a->arc.center) && a->arc.radius > 0 && std::isfinite(a->arc.radius);
  const auto& l = std::get<geom::LineGeom>(s);
  return geom::is_finite(l.start) && geom::is_finite(l.end);
}

Vec2 closest_point(const Segment& s, Vec2 p) {
  if (const auto* a = std::get_if<geom::ArcSegment>(&s)) return geom::arc_closest_point(a->arc, p);
  return geom::line_closest_point(std::get<geom::LineGeom>(s), p);
}

double arc_sweep_of(const geom::ArcGeom& a) { return geom::arc_sweep(a.start_angle, a.end_angle); }

Segment reversed(const Segment& s) {
  if (const auto* a = std::get_if<geom::ArcSegment>(&s)) return geom::ArcSegment{a->arc, !a->ccw};
  const auto& l = std::get<geom::LineGeom>(s);
  return geom::LineGeom{l.end, l.start};
}

// Segments in a box index, so that "near a point" and "crossing a piece" look only at
// the segments whose box is there.
class SegmentIndex {
 public:
  SegmentIndex(const std::vector<const Segment*>& segments, double grow) : segments_(segments) {
    std::vector<geom::IndexItem> items;
    items.reserve(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const geom::Extents b = geom::inflate(segment_box(*segments[i]), grow);
      if (!b.is_empty()) items.push_back({b, geom::box_centre(b), i});
    }
    index_.emplace(std::move(items), segments.size(), budget_);
  }
  template <class Visit>
  void query(const geom::Extents& box, Visit&& visit) const {
    index_->query(box, [&](std::size_t i) {
      visit(i);
      return true;
    });
  }
  // Whether p lies within r of one of the segments.
  bool near(Vec2 p, double r) const {
    bool hit = false;
    index_->query({{p.x - r, p.y - r}, {p.x + r, p.y + r}}, [&](std::size_t i) {
      hit = geom::length(p - closest_point(*segments_[i], p)) <= r;
      return !hit;
    });
    return hit;
  }

 private:
  std::vector<const Segment*> segments_;
  geom::WorkBudget budget_{0, UINT64_MAX - 1};
  std::optional<geom::PieceIndex> index_;
};

// Polygons in a box index: the even-odd count of those holding a point.
class PolygonIndex {
 public:
  explicit PolygonIndex(const std::vector<BoxedPolygon>& polygons) : polygons_(polygons) {
    std::vector<geom::IndexItem> items;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
      const geom::Extents b{polygons[i].min, polygons[i].max};
      if (!b.is_empty()) items.push_back({b, geom::box_centre(b), i});
    }
    index_.emplace(std::move(items), polygons.size(), budget_);
  }
  // Calls f with every polygon of at least three points that holds p, in no set order.
  template <class F>
  void holding(Vec2 p, F&& f) const {
    index_->query({p, p}, [&](std::size_t i) {
      if (polygons_[i].points.size() >= 3 && geom::point_in_polygon(polygons_[i].points, p)) f(i);
      return true;
    });
  }
  bool odd(Vec2 p) const {
    bool in = false;
    holding(p, [&](std::size_t) { in = !in; });
    return in;
  }

 private:
  const std::vector<BoxedPolygon>& polygons_;
  geom::WorkBudget budget_{0, UINT64_MAX - 1};
  std::optional<geom::PieceIndex> index_;
};

std::optional<std::size_t> style_depth_limit(std::uint8_t style) {
  if (style == 1) return 1;
  if (style == 2) return 0;
  return std::nullopt;
}

// Merges b into a when they continue one another on one line or one circle; arcs only
// while the merged arc turns no more than half a circle.
std::optional<Segment> merged(const Segment& a, const Segment& b, double eps) {
  const auto* aa = std::get_if<geom::ArcSegment>(&a);
  const auto* ba = std::get_if<geom::ArcSegment>(&b);
  if (aa && ba) {
    if (aa->ccw != ba->ccw || !(geom::length(aa->arc.center - ba->arc.center) <= eps) ||
        !(std::fabs(aa->arc.radius - ba->arc.radius) <= eps) ||
        !(arc_sweep_of(aa->arc) + arc_sweep_of(ba->arc) <= geom::kPi + 1e-9))
      return std::nullopt;
    geom::ArcGeom arc = aa->arc;
    if (aa->ccw) {
      arc.end_angle = ba->arc.end_angle;
    } else {
      arc.start_angle = ba->arc.start_angle;
    }
    return geom::ArcSegment{arc, aa->ccw};
  }
  const auto* al = std::get_if<geom::LineGeom>(&a);
  const auto* bl = std::get_if<geom::LineGeom>(&b);
  if (!al || !bl) return std::nullopt;
  const Vec2 d1 = al->end - al->start, d2 = bl->end - bl->start;
  if (std::fabs(geom::cross(d1, d2)) <= 1e-9 * geom::length(d1) * geom::length(d2) && geom::dot(d1, d2) > 0)
    return geom::LineGeom{al->start, bl->end};
  return std::nullopt;
}

std::vector<Segment> merge_loop(const std::vector<Segment>& loop, double eps) {
  std::vector<Segment> out;
  for (const Segment& s : loop) {
    if (!out.empty())
      if (auto m = merged(out.back(), s, eps)) {
        out.back() = *m;
        continue;
      }
    out.push_back(s);
  }
  if (out.size() > 2)
    if (auto m = merged(out.back(), out.front(), eps)) {
      out.front() = *m;
      out.pop_back();
    }
  return out;
}

geom::PolyVertex loop_vertex(const Segment& s) {
  if (const auto* a = std::get_if<geom::ArcSegment>(&s)) {
    double sweep = geom::normalize_angle(a->arc.end_angle - a->arc.start_angle);
    if (sweep <= geom::kSweepTol) sweep = geom::kTau;
    const double angle = a->ccw ? a->arc.start_angle : a->arc.end_angle;
    const Vec2 p = a->arc.center + Vec2{std::cos(angle), std::sin(angle)} * a->arc.radius;
    return {p, std::tan((a->ccw ? sweep : -sweep) / 4), 0.0, 0.0};
  }
  return {std::get<geom::LineGeom>(s).start, 0.0, 0.0, 0.0};
}

// The arc about the centre through the piece's start and end in its direction of travel.
Segment arc_piece(const geom::ArcSegment& of, Vec2 start, Vec2 end) {
  const geom::ArcGeom& a = of.arc;
  auto angle = [&](Vec2 p) { return geom::normalize_angle(std::atan2(p.y - a.center.y, p.x - a.center.x)); };
  geom::ArcGeom arc{a.center, std::fabs(a.radius), 0.0, 0.0};
  arc.start_angle = angle(of.ccw ? start : end);
  arc.end_angle = angle(of.ccw ? end : start);
  return geom::ArcSegment{arc, of.ccw};
}

// Start direction angle and signed curvature of a half-edge, as its vertex fan sorts it.
std::pair<double, double> fan_key(const Segment& s) {
  Vec2 d;
  double curvature = 0.0;
  if (const auto* a = std::get_if<geom::ArcSegment>(&s)) {
    const Vec2 r = geom::segment_point_at(s, 0.0) - a->arc.center;
    const double len = geom::length(r);
    const Vec2 radial = len > 1e-9 ? r * (1.0 / len) : Vec2{0, 0};
    d = a->ccw ? Vec2{-radial.y, radial.x} : Vec2{radial.y, -radial.x};
    curvature = (a->ccw ? 1.0 : -1.0) / std::max(std::fabs(a->arc.radius), 1e-300);
  } else {
    d = geom::line_direction(std::get<geom::LineGeom>(s));
  }
  double angle = geom::normalize_angle(std::atan2(d.y, d.x));
  if (!std::isfinite(angle)) angle = 0.0;
  return {angle, curvature};
}

// The rings of the loops that take part: finite, each loop once, flattening to an area,
// and nested no deeper than the island style fills; `polygons` receives their polygons.
std::vector<BoundaryRing> boundary_rings(const doc::Hatch& hatch, double size0, std::vector<BoxedPolygon>& polygons) {
  // Usable loops: finite, not repeating a loop already taken, and flattening to an area.
  std::vector<doc::HatchLoop> candidates;
  std::vector<std::vector<Segment>> chains;
  {
    std::unordered_map<std::size_t, std::vector<std::size_t>> by_hash;
    for (const doc::HatchLoop& l : hatch.loops) {
      const bool finite_vertices = std::ranges::all_of(l.vertices, [](const geom::PolyVertex& v) {
        return std::isfinite(v.p.x) && std::isfinite(v.p.y) && std::isfinite(v.bulge);
      });
      if (!finite_vertices) continue;
      std::vector<Segment> chain = geom::polyline_segments({l.vertices, true});
      if (!std::ranges::all_of(chain, segment_is_finite)) continue;
      std::size_t h = l.vertices.size();
      for (const geom::PolyVertex& v : l.vertices)
        for (double x : {v.p.x, v.p.y, v.bulge, v.start_width, v.end_width})
          h = h * 1099511628211ull ^ std::hash<double>{}(x == 0 ? 0.0 : x);
      auto& same = by_hash[h];
      const bool repeat = std::ranges::any_of(same, [&](std::size_t k) {
        const auto& a = candidates[k].vertices;
        return a.size() == l.vertices.size() &&
               std::ranges::equal(a, l.vertices, [](const geom::PolyVertex& x, const geom::PolyVertex& y) {
                 return x.p.x == y.p.x && x.p.y == y.p.y && x.bulge == y.bulge && x.start_width == y.start_width &&
                        x.end_width == y.end_width;
               });
      });
      if (repeat) continue;
      same.push_back(candidates.size());
      candidates.push_back(l);
      chains.push_back(std::move(chain));
    }
  }
  std::vector<std::vector<Vec2>> flat = loop_polygons(candidates, size0);
  std::vector<std::size_t> taken;
  std::vector<BoxedPolygon> taken_polygons;
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (flat[i].size() >= 3) {
      taken.push_back(i);
      taken_polygons.push_back(boxed_polygon(std::move(flat[i])));
    }

  // The island style: loops nested deeper than it fills take no part.
  auto samples_of = [&](const std::vector<std::size_t>& loops) {
    std::vector<std::optional<Segment>> firsts;
    for (std::size_t i : loops)
      firsts.push_back(chains[i].empty() ? std::nullopt : std::optional<Segment>(chains[i].front()));
    return piece_midpoints(firsts);
  };
  const std::vector<bool> active_flags =
      points_within_nesting_depth(samples_of(taken), 0, taken_polygons, style_depth_limit(hatch.style));
  std::vector<std::size_t> active;
  std::vector<BoxedPolygon> active_polygons;
  for (std::size_t k = 0; k < taken.size(); ++k)
    if (active_flags[k]) {
      active.push_back(taken[k]);
      active_polygons.push_back(std::move(taken_polygons[k]));
    }

  // Rings, with the side the hatched interior lies on.
  std::vector<BoundaryRing> rings;
  const std::vector<std::size_t> depths = loop_nesting_depths(samples_of(active), 0, active_polygons);
  for (std::size_t k = 0; k < active.size(); ++k) {
    const double area = geom::polyline_area({candidates[active[k]].vertices, true});
    rings.push_back({chains[active[k]], active_polygons[k].points, ((depths[k] % 2) == 1) != (area > 0)});
  }
  polygons = std::move(active_polygons);
  return rings;
}

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

struct FanEntry {
  double angle, curvature;
  std::size_t half_edge;
};

// The arrangement's edges with their half-edges: 2e runs along edge e, 2e + 1 back.
struct Arrangement {
  std::vector<ArrangementEdge> edges;
  std::vector<std::vector<FanEntry>> fans;  // per vertex, the half-edges leaving it
  std::vector<std::size_t> fan_position;    // per half-edge, its place in its fan

  Segment half(std::size_t h) const {
    const ArrangementEdge& e = edges[h / 2];
    return h % 2 == 0 ? e.segment : reversed(e.segment);
  }
  std::size_t origin(std::size_t h) const { return h % 2 == 0 ? edges[h / 2].from : edges[h / 2].to; }
  // Arriving along h, the first candidate is the neighbour clockwise from h's twin at
  // the vertex reached, so that faces are traced with their region on the left.
  std::size_t first_candidate(std::size_t h) const {
    const std::size_t twin = h ^ 1u;
    return reverse_cyclic_items(std::span<const FanEntry>(fans[origin(twin)]), fan_position[twin]).front().half_edge;
  }
};

// Each vertex's fan, counter-clockwise by start direction, then by curvature.
void build_fans(Arrangement& arr, std::size_t vertex_count) {
  const std::size_t H = 2 * arr.edges.size();
  arr.fans.assign(vertex_count, {});
  for (std::size_t h = 0; h < H; ++h) {
    const auto [angle, curvature] = fan_key(arr.half(h));
    arr.fans[arr.origin(h)].push_back({angle, curvature, h});
  }
  arr.fan_position.assign(H, 0);
  for (auto& fan : arr.fans) {
    std::ranges::sort(fan, [](const FanEntry& a, const FanEntry& b) {
      if (const auto o = std::strong_order(a.angle, b.angle); o != 0) return o < 0;
      return std::strong_order(a.curvature, b.curvature) < 0;
    });
    // Directions that differ by rounding only are told apart by curvature alone.
    for (std::size_t i = 0; i < fan.size();) {
      std::size_t j = i + 1;
      while (j < fan.size() && fan[j].angle - fan[j - 1].angle < 1e-9) ++j;
      std::stable_sort(fan.begin() + static_cast<std::ptrdiff_t>(i), fan.begin() + static_cast<std::ptrdiff_t>(j),
                       [](const FanEntry& a, const FanEntry& b) { return std::strong_order(a.curvature, b.curvature) < 0; });
      i = j;
    }
    for (std::size_t i = 0; i < fan.size(); ++i) arr.fan_position[fan[i].half_edge] = i;
  }
}

struct Face {
  std::vector<Vec2> polygon;
  double area = 0.0;  // positive for a bounded region, traced counter-clockwise
  geom::Extents box;
  std::size_t first_edge = 0;
};

// Every cycle of half-edges, in the order of the half-edges that start them.
std::vector<Face> trace_faces(const Arrangement& arr, double chord, std::vector<std::size_t>& face_of) {
  const std::size_t H = 2 * arr.edges.size();
  std::vector<Face> faces;
  face_of.assign(H, kNone);
  for (std::size_t h0 = 0; h0 < H; ++h0) {
    if (face_of[h0] != kNone) continue;
    const std::size_t f = faces.size();
    std::vector<Segment> segments;
    std::size_t h = h0;
    for (std::size_t step = 0; step < H; ++step) {
      face_of[h] = f;
      segments.push_back(arr.half(h));
      h = arr.first_candidate(h);
      if (face_of[h] != kNone) break;
    }
    Face face;
    face.polygon = geom::segment_chain_points(segments, chord);
    face.area = face.polygon.size() < 3 ? 0.0 : geom::polygon_signed_area(face.polygon);
    for (Vec2 p : face.polygon) face.box.add(p);
    face.first_edge = h0 / 2;
    faces.push_back(std::move(face));
  }
  return faces;
}

// The closed loops of kept half-edges, merged, that enclose an area of their own.
std::vector<doc::HatchLoop> traced_loops(const Arrangement& arr, const std::vector<bool>& kept, double size) {
  const std::size_t H = 2 * arr.edges.size();
  const double eps = 1e-9 * size;
  // Per fan position, the first kept half-edge in the candidates' backwards order from
  // there, made once per fan so that a vertex of many edges is not scanned at every visit.
  std::vector<std::vector<std::size_t>> kept_before(arr.fans.size());
  for (std::size_t v = 0; v < arr.fans.size(); ++v) {
    const auto& fan = arr.fans[v];
    const std::size_t n = fan.size();
    auto& before = kept_before[v];
    before.assign(n, kNone);
    std::size_t last = kNone;
    for (std::size_t q = 0; q < 2 * n; ++q) {
      const std::size_t p = q % n;
      if (q >= n) before[p] = last;
      if (kept[fan[p].half_edge]) last = fan[p].half_edge;
    }
  }
  auto next_kept = [&](std::size_t h) {
    const std::size_t twin = h ^ 1u;
    return kept_before[arr.origin(twin)][arr.fan_position[twin]];
  };

  std::vector<doc::HatchLoop> loops;
  std::vector<bool> visited(H, false);
  for (std::size_t s = 0; s < H; ++s) {
    if (!kept[s] || visited[s]) continue;
    std::vector<Segment> traced;
    bool closed = false;
    std::size_t h = s;
    for (std::size_t step = 0; step < H; ++step) {
      visited[h] = true;
      traced.push_back(arr.half(h));
      const std::size_t next = next_kept(h);
      if (next == s) {
        closed = true;
        break;
      }
      if (next == kNone || visited[next]) break;
      h = next;
    }
    if (!closed) continue;
    doc::HatchLoop loop;
    for (const Segment& m : merge_loop(traced, eps)) loop.vertices.push_back(loop_vertex(m));
    loop.sources.clear();
    if (loop.vertices.size() >= 2 && std::fabs(geom::polyline_area({loop.vertices, true})) > 1e-12 * size * size)
      loops.push_back(std::move(loop));
  }
  return loops;
}

}  // namespace

std::size_t weld_point(PointWeldGrid& grid, Vec2 p) {
  auto cell_of = [&](double v, double o) -> std::int64_t {
    const double c = std::floor((v - o) / grid.eps);
    if (std::isnan(c)) return 0;
    if (c >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (c <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(c);
  };
  auto step = [](std::int64_t c, int d) -> std::int64_t {
    if (d > 0 && c == std::numeric_limits<std::int64_t>::max()) return c;
    if (d < 0 && c == std::numeric_limits<std::int64_t>::min()) return c;
    return c + d;
  };
  const std::int64_t cx = cell_of(p.x, grid.origin.x), cy = cell_of(p.y, grid.origin.y);
  if (std::isfinite(grid.eps) && grid.eps >= 0)
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const auto it = grid.cells.find({step(cx, dx), step(cy, dy)});
        if (it == grid.cells.end()) continue;
        for (std::size_t i : it->second)
          if (geom::length(grid.points[i] - p) <= grid.eps) return i;
      }
  grid.points.push_back(p);
  grid.cells[{cx, cy}].push_back(grid.points.size() - 1);
  return grid.points.size() - 1;
}

std::expected<std::vector<doc::EntityKind>, CommandError> trim_hatch_at_pick(const doc::Hatch& hatch,
                                                                             const EdgeSegments& edges, Vec2 pick) {
  // Size limits, before any geometry.
  std::size_t vertex_count = 0;
  for (const doc::HatchLoop& l : hatch.loops) vertex_count += l.vertices.size();
  if (hatch.loops.size() > kMaxLoops || vertex_count > kMaxLoopVertices) return std::unexpected(too_complex());

  // The first size, from the finite vertices.
  double size0 = 0.0;
  {
    geom::Extents box;
    for (Vec2 p : finite_loop_vertex_points(hatch.loops)) box.add(p);
    if (!box.is_empty()) size0 = std::max(box.max.x - box.min.x, box.max.y - box.min.y);
  }
  if (!(size0 > 0) || !std::isfinite(size0) || !geom::is_finite(pick)) return std::unexpected(cannot_trim());

  std::vector<BoxedPolygon> ring_polygon_list;
  const std::vector<BoundaryRing> rings = boundary_rings(hatch, size0, ring_polygon_list);
  const PolygonIndex ring_polygons(ring_polygon_list);
  auto hatched = [&](Vec2 p) { return ring_polygons.odd(p); };

  // Size, tolerances and the search box.
  geom::Extents box;
  for (const BoundaryRing& r : rings)
    for (const Segment& s : r.chain) {
      const geom::Extents b = segment_box(s);
      box.add(b.min);
      box.add(b.max);
    }
  const double size = box.is_empty() ? 0.0 : std::max(box.max.x - box.min.x, box.max.y - box.min.y);
  if (rings.empty() || !(size > 0) || !std::isfinite(size)) return std::unexpected(cannot_trim());
  const double eps = 1e-9 * size, on_edge = 1e-7 * size, chord = 1e-5 * size, margin = 0.01 * size;
  const geom::Extents search{{box.min.x - margin, box.min.y - margin}, {box.max.x + margin, box.max.y + margin}};

  const std::vector<Segment> cutters = edges_clipped_to_box(edges, search);
  if (cutters.empty()) return std::unexpected(no_cut_error());

  // Items: the ring segments, then the cutting edges.
  struct Item {
    const Segment* segment;
    bool is_cutter;
    bool interior_left;
  };
  std::vector<Item> items;
  for (const BoundaryRing& r : rings)
    for (const Segment& s : r.chain) items.push_back({&s, false, r.interior_left});
  const std::size_t ring_segments = items.size();
  for (const Segment& s : cutters) items.push_back({&s, true, false});
  if (static_cast<double>(cutters.size()) * static_cast<double>(cutters.size() + ring_segments) > kMaxCrossingPairs)
    return std::unexpected(too_complex());

  std::vector<const Segment*> item_segments, ring_segment_list;
  for (const Item& it : items) item_segments.push_back(it.segment);
  ring_segment_list.assign(item_segments.begin(), item_segments.begin() + static_cast<std::ptrdiff_t>(ring_segments));

  // Crossings of every cutter with the ring segments and the earlier cutters, found
  // through a box index over the items (boxes grown so that touching pieces are found);
  // a pair is visited in the order cutter by cutter, earlier item by earlier item.
  std::vector<std::vector<SplitPoint>> splits;
  {
    std::vector<Segment> all;
    for (const Item& it : items) all.push_back(*it.segment);
    splits = piece_end_points(all);
  }
  {
    const SegmentIndex index(item_segments, on_edge);
    std::vector<std::size_t> earlier;
    for (std::size_t c = ring_segments; c < items.size(); ++c) {
      earlier.clear();
      index.query(geom::inflate(segment_box(*items[c].segment), on_edge), [&](std::size_t j) {
        if (j < c) earlier.push_back(j);
      });
      std::ranges::sort(earlier);
      for (std::size_t j : earlier)
        for (Vec2 p : geom::segment_intersections(*items[j].segment, *items[c].segment, false)) {
          if (!geom::is_finite(p)) continue;
          splits[j].push_back({geom::segment_parameter_at_point(*items[j].segment, p), p});
          splits[c].push_back({geom::segment_parameter_at_point(*items[c].segment, p), p});
        }
    }
  }

  // Pieces between the crossings become the arrangement's edges.
  PointWeldGrid grid{eps, box.min, {}, {}};
  std::vector<ArrangementEdge> arrangement;
  std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::vector<Vec2>, PointWeldGrid::CellHash> registered;
  const SegmentIndex ring_index(ring_segment_list, 0.0);
  bool any_cutter = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::vector<SplitPoint>& list = splits[i];
    std::ranges::stable_sort(list, {}, &SplitPoint::t);
    std::vector<SplitPoint> kept;
    for (const SplitPoint& e : list)
      if (kept.empty() || !(geom::length(e.point - kept.back().point) <= eps && e.t - kept.back().t < 0.5))
        kept.push_back(e);
    const Segment& s = *items[i].segment;
    const auto* arc = std::get_if<geom::ArcSegment>(&s);
    for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
      const SplitPoint a = kept[k], b = kept[k + 1];
      std::vector<Vec2> points{a.point};
      if (arc) {
        const double turn = (b.t - a.t) * arc_sweep_of(arc->arc);
        const auto n = static_cast<std::size_t>(
            std::clamp(std::ceil(turn / (geom::kPi / 2)), 1.0, static_cast<double>(kMaxArcSpanPieces)));
        for (std::size_t m = 1; m < n; ++m)
          points.push_back(geom::segment_point_at(s, a.t + (b.t - a.t) * static_cast<double>(m) / n));
      }
      points.push_back(b.point);
      for (std::size_t m = 0; m + 1 < points.size(); ++m) {
        const Vec2 p = points[m], q = points[m + 1];
        if (!(geom::length(q - p) > eps)) continue;
        const Segment piece = arc ? arc_piece(*arc, p, q) : Segment{geom::LineGeom{p, q}};
        const Vec2 mid = geom::segment_midpoint(piece);
        if (items[i].is_cutter && (!hatched(mid) || ring_index.near(mid, on_edge))) continue;
        const std::size_t from = weld_point(grid, p), to = weld_point(grid, q);
        if (from == to) continue;
        auto& mids = registered[{static_cast<std::int64_t>(std::min(from, to)),
                                 static_cast<std::int64_t>(std::max(from, to))}];
        if (std::ranges::any_of(mids, [&](Vec2 o) { return geom::length(o - mid) <= on_edge; })) continue;
        mids.push_back(mid);
        arrangement.push_back({piece, from, to, items[i].is_cutter, items[i].interior_left});
        any_cutter = any_cutter || items[i].is_cutter;
        if (arrangement.size() > kMaxEdges) return std::unexpected(too_complex());
      }
    }
  }
  if (arrangement.empty() || !any_cutter) return std::unexpected(no_cut_error());

  Arrangement arr{std::move(arrangement), {}, {}};
  build_fans(arr, grid.points.size());
  const std::size_t E = arr.edges.size(), H = 2 * E;
  std::vector<std::size_t> face_of;
  const std::vector<Face> faces = trace_faces(arr, chord, face_of);

  // Connected parts of the arrangement: vertices joined along every edge.
  std::vector<std::uint64_t> origins(H), parent(grid.points.size());
  for (std::size_t h = 0; h < H; ++h) origins[h] = arr.origin(h);
  for (std::size_t v = 0; v < parent.size(); ++v) parent[v] = v;
  for (std::size_t e = 0; e < E; ++e) {
    const std::size_t ends[] = {2 * e, 2 * e + 1};
    const std::vector<std::uint64_t> roots = piece_group_roots(ends, origins, parent);
    parent[roots[0]] = roots[1];
  }
  std::vector<std::size_t> face_starts;
  for (const Face& f : faces) face_starts.push_back(2 * f.first_edge);
  const std::vector<std::uint64_t> component = piece_group_roots(face_starts, origins, parent);

  // The pick, moved off an edge or into the hatched area when it is not there.
  std::vector<const Segment*> edge_segments;
  for (const ArrangementEdge& e : arr.edges) edge_segments.push_back(&e.segment);
  const SegmentIndex edge_index(edge_segments, 0.0);
  auto usable = [&](Vec2 p) { return hatched(p) && !edge_index.near(p, on_edge); };
  if (!usable(pick)) {
    double best = std::numeric_limits<double>::infinity();
    std::size_t nearest = kNone;
    Vec2 at;
    for (std::size_t e = 0; e < E; ++e) {
      const Vec2 c = closest_point(arr.edges[e].segment, pick);
      if (const double d = geom::length(pick - c); d < best) best = d, nearest = e, at = c;
    }
    if (nearest == kNone) return std::unexpected(pick_inside());
    Vec2 normal;
    if (const auto* a = std::get_if<geom::ArcSegment>(&arr.edges[nearest].segment)) {
      const Vec2 r = at - a->arc.center;
      const double len = geom::length(r);
      normal = len > 1e-9 ? r * (1.0 / len) : Vec2{0, 0};
    } else {
      const Vec2 d = geom::line_direction(std::get<geom::LineGeom>(arr.edges[nearest].segment));
      normal = {-d.y, d.x};
    }
    constexpr double kFactors[] = {1e-6, 1e-5, 1e-4, 1e-3, 0.01};
    const auto placed = offset_probe_points(at, normal, size, kFactors, usable);
    if (!placed) return std::unexpected(pick_inside());
    pick = *placed;
  }

  // The picked face: the smallest bounded face holding the point.
  std::vector<BoxedPolygon> bounded;
  std::vector<std::size_t> bounded_face;
  for (std::size_t f = 0; f < faces.size(); ++f)
    if (faces[f].area > 0) {
      bounded.push_back({faces[f].box.min, faces[f].box.max, faces[f].polygon});
      bounded_face.push_back(f);
    }
  const PolygonIndex bounded_index(bounded);
  auto smallest_holding = [&](Vec2 p, std::size_t skip_component) {
    std::size_t best = kNone;
    bounded_index.holding(p, [&](std::size_t i) {
      const std::size_t f = bounded_face[i];
      if (skip_component != kNone && component[f] == skip_component) return;
      if (best == kNone || faces[f].area < faces[best].area || (faces[f].area == faces[best].area && f < best))
        best = f;
    });
    return best;
  };
  const std::size_t picked = smallest_holding(pick, kNone);
  if (picked == kNone) return std::unexpected(pick_inside());

  // The removed region: the picked face and the separate parts of the boundary inside it.
  std::vector<bool> removed(faces.size(), false);
  removed[picked] = true;
  for (std::size_t m = 0; m < faces.size(); ++m) {
    if (faces[m].area > 0 || component[m] == component[picked] || faces[m].polygon.empty()) continue;
    if (smallest_holding(faces[m].polygon.front(), component[m]) == picked) removed[m] = true;
  }

  // The half-edges between what stays hatched and what went.
  std::vector<bool> kept(H, false);
  bool cutter_kept = false;
  for (std::size_t e = 0; e < E; ++e) {
    const bool gone0 = removed[face_of[2 * e]], gone1 = removed[face_of[2 * e + 1]];
    if (arr.edges[e].is_cutter) {
      if (gone0 != gone1) {
        kept[gone0 ? 2 * e + 1 : 2 * e] = true;
        cutter_kept = true;
      }
    } else {
      const std::size_t inside = arr.edges[e].interior_left ? 2 * e : 2 * e + 1;
      if (!removed[face_of[inside]]) kept[inside] = true;
    }
  }
  if (!cutter_kept) return std::unexpected(no_cut_error());

  std::vector<doc::HatchLoop> loops = traced_loops(arr, kept, size);
  if (loops.empty()) return std::unexpected(no_cut_error());

  // Outer flags from how deep each new loop nests among the others.
  std::vector<BoxedPolygon> loop_polys;
  std::vector<std::optional<Segment>> first_segments;
  for (const doc::HatchLoop& l : loops) {
    const std::vector<Segment> chain = geom::polyline_segments({l.vertices, true});
    loop_polys.push_back(boxed_polygon(geom::segment_chain_points(chain, chord)));
    first_segments.push_back(chain.empty() ? std::nullopt : std::optional<Segment>(chain.front()));
  }
  const std::vector<std::size_t> depths = loop_nesting_depths(piece_midpoints(first_segments), 0, loop_polys);
  std::size_t deepest = 0;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    loops[i].outer = depths[i] == 0;
    deepest = std::max(deepest, depths[i]);
  }

  doc::Hatch out = hatch;
  out.loops = std::move(loops);
  out.associative = false;  // its loops no longer follow the objects they came from
  // The island style stays unless the new loops nest deeper than it fills, where it
  // would fill the holes the trim made.
  if (const auto limit = style_depth_limit(hatch.style); limit && *limit < deepest) out.style = 0;
  return std::vector<doc::EntityKind>{std::move(out)};
}

}  // namespace quodra::engine
