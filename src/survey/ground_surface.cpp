// Triangulating levelled points, indexing the triangles of a ground surface and reading
// levels from it.
#include "survey/ground_surface.h"

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "survey/delaunay.h"

namespace quodra::survey {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using IndexPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using IndexBox = bg::model::box<IndexPoint>;
using IndexEntry = std::pair<IndexBox, std::size_t>;

// An R-tree of boxes, each paired with its triangle's position. The header only declares the
// class, which keeps Boost out of every file that includes it. Positions come back in tree order,
// not sorted.
class TriangleIndex {
 public:
  explicit TriangleIndex(std::vector<IndexEntry> entries) : tree_(entries) {}  // packed bulk load
  std::vector<std::size_t> query(const IndexBox& box) const {
    std::vector<std::size_t> out;
    for (auto it = tree_.qbegin(bgi::intersects(box)); it != tree_.qend(); ++it) out.push_back(it->second);
    return out;
  }

 private:
  bgi::rtree<IndexEntry, bgi::rstar<16>> tree_;
};

// A point is looked up as a box without extent; touching counts as intersecting, so a point on a
// box's border is found too.
std::vector<std::size_t> GroundSurface::candidates_at(double x, double y) const {
  return candidates_in(x, y, x, y);
}

std::vector<std::size_t> GroundSurface::candidates_in(double min_x, double min_y, double max_x, double max_y) const {
  if (!triangle_index) return {};
  return triangle_index->query(IndexBox(IndexPoint(min_x, min_y), IndexPoint(max_x, max_y)));
}

namespace {

using geom::cross;
// Twice the signed plan area, positive for counter-clockwise corners; levels play no part.
double cross3(const geom::Vec3& a, const geom::Vec3& b, const geom::Vec3& c) {
  return cross(b.xy() - a.xy(), c.xy() - a.xy());
}
double plan_distance(geom::Vec2 a, geom::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct CellHash {
  std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& c) const {
    // The multiplier keeps mirrored cells apart: a plain exclusive-or would give (1, 2) and (2, 1)
    // the same hash. It is too large for a signed 64-bit type, so the product is unsigned and
    // wraps.
    return std::hash<std::int64_t>{}(c.first * 0x9e3779b97f4a7c15ll ^ c.second);
  }
};

double relative(double v, double origin) {
  const double r = v - origin;
  return std::abs(r) < 1e-12 ? 0.0 : r;
}

}  // namespace

std::expected<SurfaceTriangulation, SurveyError> build_ground_surface(std::span<const geom::Vec3> points,
                                                                      std::optional<double> edge_limit) {
  if (edge_limit && !(std::isfinite(*edge_limit) && *edge_limit > 0))
    return std::unexpected(SurveyError::message("the longest triangle edge must be a positive length"));

  SurfaceTriangulation out;
  out.used.assign(points.size(), false);
  std::vector<geom::Vec3> vertices;
  std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::vector<std::uint32_t>, CellHash> cells;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const geom::Vec3& p = points[i];
    if (!survey_usable(p.x) || !survey_usable(p.y) || !survey_usable(p.z)) {
      ++out.unusable;
      continue;
    }
    // Cells are as wide as the merge distance, so a duplicate can only lie in the same cell or one
    // of its eight neighbours. Both must be searched: x = 0.0009 and 0.0011 fall in cells 0 and 1
    // though only 0.0002 apart.
    const auto cx = static_cast<std::int64_t>(std::floor(p.x / DUPLICATE_DISTANCE));
    const auto cy = static_cast<std::int64_t>(std::floor(p.y / DUPLICATE_DISTANCE));
    const geom::Vec3* near = nullptr;
    for (std::int64_t dx = -1; dx <= 1 && !near; ++dx) {
      for (std::int64_t dy = -1; dy <= 1 && !near; ++dy) {
        auto it = cells.find({cx + dx, cy + dy});
        if (it == cells.end()) continue;
        for (std::uint32_t v : it->second) {
          // Distance is measured to kept vertices only, so merges do not chain: of points at x =
          // 0, 0.0008 and 0.0016 the second joins the first, and the third becomes a vertex of its
          // own.
          if (plan_distance(vertices[v].xy(), p.xy()) <= DUPLICATE_DISTANCE) {
            near = &vertices[v];
            break;
          }
        }
      }
    }
    if (near) {
      ++out.merged;
      if (std::abs(near->z - p.z) > DUPLICATE_DISTANCE) ++out.conflicting;
      continue;
    }
    // Checked after the merge, so duplicates never count towards the limit.
    if (vertices.size() >= MAX_DISTINCT_POINTS)
      return std::unexpected(SurveyError::too_many("distinct points in one ground surface", MAX_DISTINCT_POINTS));
    cells[{cx, cy}].push_back(static_cast<std::uint32_t>(vertices.size()));
    vertices.push_back(p);
    out.used[i] = true;
  }
  out.distinct = vertices.size();
  if (vertices.size() < 3)
    return std::unexpected(SurveyError::no_result("a ground surface needs at least 3 points at different positions"));

  geom::Vec2 origin{vertices[0].x, vertices[0].y};
  for (const geom::Vec3& v : vertices) {
    origin.x = std::min(origin.x, v.x);
    origin.y = std::min(origin.y, v.y);
  }

  // A seed triangle of real area, or the points are collinear and nothing can be built.
  const auto collinear = [] { return std::unexpected(SurveyError::no_result("the points all lie on one line")); };
  std::size_t v1 = 0;
  double far = -1;
  for (std::size_t j = 0; j < vertices.size(); ++j) {
    const double d = plan_distance(vertices[0].xy(), vertices[j].xy());
    if (d >= far) far = d, v1 = j;
  }
  double widest = -1;
  // With the base from the first vertex to the farthest one, this is twice the largest triangle
  // area over it. Points (0, 0), (10, 0) and (5, 1) give 10, an area of 5.
  for (const geom::Vec3& v : vertices)
    widest = std::max(widest, std::abs(cross(vertices[v1].xy() - vertices[0].xy(), v.xy() - vertices[0].xy())));
  if (!(far > 0) || !(widest > 0) || widest / 2 < MIN_TRIANGLE_AREA) return collinear();

  // Stays parallel to vertices, so the face indices fit both: lengths and areas are measured on
  // the small local numbers, while the output takes the unshifted vertices.
  std::vector<geom::Vec2> local(vertices.size());
  for (std::size_t j = 0; j < vertices.size(); ++j)
    local[j] = {relative(vertices[j].x, origin.x), relative(vertices[j].y, origin.y)};
  auto faces = delaunay_faces(local);
  if (!faces) return std::unexpected(SurveyError::message("a point could not be triangulated (" + faces.error() + ")"));

  out.triangles.reserve(faces->size());
  for (const auto& f : *faces) {
    const geom::Vec2 a = local[f[0]], b = local[f[1]], c = local[f[2]];
    // The edge limit comes before the sliver test, so a sliver with a long edge is counted as
    // dropped too.
    if (edge_limit && (plan_distance(a, b) > *edge_limit || plan_distance(b, c) > *edge_limit ||
                       plan_distance(c, a) > *edge_limit)) {
      ++out.dropped_long;
      continue;
    }
    const double area2 = cross(b - a, c - a);
    if (std::abs(area2) / 2 < MIN_TRIANGLE_AREA) continue;
    if (area2 > 0) {
      out.triangles.push_back({vertices[f[0]], vertices[f[1]], vertices[f[2]]});
    } else {
      out.triangles.push_back({vertices[f[0]], vertices[f[2]], vertices[f[1]]});
    }
  }
  // The count tells the two causes of an empty result apart: a limit that removed triangles, or
  // nothing but slivers.
  if (out.triangles.empty()) {
    if (out.dropped_long > 0) return std::unexpected(SurveyError::no_result("every triangle has an edge longer than the limit"));
    return collinear();
  }
  return out;
}

std::expected<GroundSurface, SurveyError> ground_surface_from_triangles(std::span<const SurfaceTriangle> triangles) {
  if (triangles.size() > MAX_SURFACE_TRIANGLES)
    return std::unexpected(SurveyError::too_many("triangles in one ground surface", MAX_SURFACE_TRIANGLES));
  auto usable = [](const geom::Vec3& p) { return survey_usable(p.x) && survey_usable(p.y) && survey_usable(p.z); };
  GroundSurface s;
  for (const SurfaceTriangle& t : triangles) {
    if (!usable(t.a) || !usable(t.b) || !usable(t.c)) continue;
    if (std::abs(cross3(t.a, t.b, t.c)) / 2 < MIN_TRIANGLE_AREA) continue;
    s.triangles.push_back(t);
  }
  if (s.triangles.empty()) return std::unexpected(SurveyError::no_result("the surface has no usable triangles"));

  // Taken over the kept triangles only and finished before the next loop shifts them. Local x and
  // y are therefore never negative, which is why extent needs only the maxima.
  s.origin = s.triangles[0].a.xy();
  for (const SurfaceTriangle& t : s.triangles)
    for (const geom::Vec3* p : {&t.a, &t.b, &t.c}) s.origin = {std::min(s.origin.x, p->x), std::min(s.origin.y, p->y)};
  s.min_level = s.max_level = s.triangles[0].a.z;
  double extent = 0;
  std::vector<double> sizes;
  sizes.reserve(s.triangles.size());
  for (SurfaceTriangle& t : s.triangles) {
    // The orientation is judged on drawing coordinates, before the shift.
    if (!(cross3(t.a, t.b, t.c) > 0)) std::swap(t.b, t.c);
    double lo_x = INFINITY, lo_y = INFINITY, hi_x = -INFINITY, hi_y = -INFINITY;
    for (geom::Vec3* p : {&t.a, &t.b, &t.c}) {
      p->x -= s.origin.x;
      p->y -= s.origin.y;
      s.min_level = std::min(s.min_level, p->z);
      s.max_level = std::max(s.max_level, p->z);
      extent = std::max({extent, p->x, p->y});
      lo_x = std::min(lo_x, p->x), hi_x = std::max(hi_x, p->x);
      lo_y = std::min(lo_y, p->y), hi_y = std::max(hi_y, p->y);
    }
    sizes.push_back(std::max(hi_x - lo_x, hi_y - lo_y));
  }
  const std::size_t mid = sizes.size() / 2;
  // A partial sort is enough for the median; with an even count it is the upper middle one, so
  // sizes 4, 1, 3, 2 give 3.
  std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(mid), sizes.end());
  s.median_triangle_size = sizes[mid];
  // The first part scales with the triangles but is at least 1e-9; the second grows with the
  // coordinates, as their rounding does. A median of 20 over an extent of 1000 gives about 2e-8.
  s.tolerance = std::max(s.median_triangle_size, 1.0) * 1e-9 + extent * 0x1p-50;

  std::vector<IndexEntry> entries;
  entries.reserve(s.triangles.size());
  for (std::size_t i = 0; i < s.triangles.size(); ++i) {
    const SurfaceTriangle& t = s.triangles[i];
    const double tol = s.tolerance;
    // The entry carries the position i, so the triangles must not be reordered or removed once the
    // index is built.
    entries.emplace_back(IndexBox(IndexPoint(std::min({t.a.x, t.b.x, t.c.x}) - tol, std::min({t.a.y, t.b.y, t.c.y}) - tol),
                                  IndexPoint(std::max({t.a.x, t.b.x, t.c.x}) + tol, std::max({t.a.y, t.b.y, t.c.y}) + tol)),
                         i);
  }
  // Copies of the surface share this one index, which is const and so cannot change under any of
  // them.
  s.triangle_index = std::make_shared<const TriangleIndex>(std::move(entries));
  return s;
}

std::optional<double> surface_level_at(const GroundSurface& surface, double x, double y) {
  const geom::Vec2 p{x, y};
  for (std::size_t i : surface.candidates_at(x, y)) {
    const SurfaceTriangle& t = surface.triangles[i];
    const geom::Vec2 a = t.a.xy(), b = t.b.xy(), c = t.c.xy();
    const double d = cross(b - a, c - a);
    // Each weight is the share of the area lying opposite its corner. For corners (0, 0), (1, 0),
    // (0, 1) and the point (0.25, 0.25) they are 0.5, 0.25 and 0.25. The divisor is not zero,
    // since slivers were left out when the surface was built.
    const double w0 = cross(b - p, c - p) / d;
    const double w1 = cross(c - p, a - p) / d;
    const double w2 = 1 - w0 - w1;
    // The slack lets a point on a shared edge match despite rounding; the first candidate that
    // holds it gives the level.
    if (w0 >= -1e-9 && w1 >= -1e-9 && w2 >= -1e-9) return w0 * t.a.z + w1 * t.b.z + w2 * t.c.z;
  }
  return std::nullopt;
}

std::optional<double> profile_level_at(std::span<const ProfileRun> runs, double chainage) {
  if (!std::isfinite(chainage)) return std::nullopt;
  for (const ProfileRun& run : runs) {
    if (run.empty()) continue;
    // The first run that reaches the chainage wins, with a slack of 1e-6 at both ends.
    if (!(run.front().first - 1e-6 <= chainage && chainage <= run.back().first + 1e-6)) continue;
    const auto it = std::lower_bound(run.begin(), run.end(), chainage,
                                     [](const ProfilePoint& p, double x) { return p.first < x; });
    const auto k = static_cast<std::size_t>(it - run.begin());
    // Within the slack the end level is used as it is, without extrapolating.
    if (k == 0) return run.front().second;
    if (k == run.size()) return run.back().second;
    const auto [c0, l0] = run[k - 1];
    const auto [c1, l1] = run[k];
    if (!(c1 > c0)) return l1;
    // In a sorted run c0 < chainage <= c1 holds here, so at a step the earlier level is read:
    // points (0, 1), (5, 2), (5, 4) give 2 at chainage 5.
    return (chainage - c0) * (l1 - l0) / (c1 - c0) + l0;
  }
  return std::nullopt;
}

}  // namespace quodra::survey
