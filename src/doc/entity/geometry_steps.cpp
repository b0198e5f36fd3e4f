// Per-point steps of multilines, helixes and multileaders.
#include "doc/entity/geometry_steps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geom/spline_fit.h"
#include "geom/spline_sampling.h"

namespace quodra::doc {

namespace {

// Only an exact (0, 0) marks a zero-length segment; a NaN component does not.
bool is_zero(Vec2 v) { return v.x == 0.0 && v.y == 0.0; }

Vec2 first_nonzero_forward(std::span<const Vec2> d, std::size_t from) {
  for (std::size_t k = 0; k < d.size(); ++k)
    if (Vec2 v = d[(from + k) % d.size()]; !is_zero(v)) return v;
  return {1.0, 0.0};
}

Vec2 first_nonzero_backward(std::span<const Vec2> d, std::size_t from) {
  for (std::size_t k = 0; k < d.size(); ++k)
    if (Vec2 v = d[(from + d.size() - k) % d.size()]; !is_zero(v)) return v;
  return {1.0, 0.0};
}

// The direction turned counter-clockwise by the cap angle and divided by its sine, so an
// offset along it keeps its perpendicular distance from the segment.
Vec2 cap_miter(Vec2 d, double angle) {
  const double s = std::sin(angle), c = std::cos(angle);
  if (std::fabs(s) < 1e-6) return {-d.y, d.x};
  return {(c * d.x - s * d.y) / s, (c * d.y + s * d.x) / s};
}

// A fit through a point that is not finite would give a curve of such points.
bool smoothable(const std::vector<Vec2>& path) {
  return std::all_of(path.begin(), path.end(), [](Vec2 p) { return geom::is_finite(p); });
}

}  // namespace

std::vector<Vec2> mline_vertex_miters(std::size_t n, std::span<const Vec2> d, bool closed, double start_angle,
                                      double end_angle) {
  std::vector<Vec2> out;
  out.reserve(n);
  const std::size_t m = d.size();
  // On an open path, a point repeated at either end is that end: its copies take the cap
  // miter, so the zero-length segments between them draw nothing. (Scanning on around the
  // path instead would turn them by the far end's direction and draw a stub.)
  std::size_t first = 0, last = m;  // first and one past the last non-zero segment
  while (first < m && is_zero(d[first])) ++first;
  while (last > first && is_zero(d[last - 1])) --last;
  for (std::size_t i = 0; i < n; ++i) {
    if (m == 0) {
      out.push_back({0.0, 1.0});
    } else if (!closed && i <= first) {
      out.push_back(cap_miter(first_nonzero_forward(d, 0), start_angle));
    } else if (!closed && (i + 1 == n || i >= last)) {
      out.push_back(cap_miter(first_nonzero_backward(d, m - 1), std::numbers::pi - end_angle));
    } else {
      const Vec2 a = first_nonzero_backward(d, (i + m - 1) % m), b = first_nonzero_forward(d, i % m);
      const Vec2 v{-(a.y + b.y), a.x + b.x};
      const double len = std::hypot(v.x, v.y);
      if (len > 1e-9) {
        const Vec2 u = v / len;
        out.push_back(u / std::max(a.x * u.y - a.y * u.x, 0.05));
      } else {
        out.push_back({-a.y, a.x});  // the path turns back on itself (or is not a number)
      }
    }
  }
  return out;
}

std::vector<Vec2> mline_element_points(std::span<const Vec2> positions, std::span<const Vec2> miters, std::size_t n,
                                       std::span<const double> offsets, std::size_t element, std::size_t first,
                                       std::size_t last) {
  std::vector<Vec2> out;
  if (n == 0 || last <= first) return out;
  const double w = element < offsets.size() ? offsets[element] : 0.0;
  out.reserve(last - first);
  for (std::size_t i = first; i < last; ++i) {
    const std::size_t j = i % n;
    const Vec2 p = j < positions.size() ? positions[j] : Vec2{};
    const Vec2 mj = j < miters.size() ? miters[j] : Vec2{};
    out.push_back(p + mj * w);
  }
  return out;
}

std::vector<double> spline_control_values(std::span<const double> knots, std::size_t degree, double t0, double span,
                                          double end_value, double base, double range, std::size_t first,
                                          std::size_t last) {
  std::vector<double> out;
  if (last <= first) return out;
  const std::size_t p = std::max<std::size_t>(degree, 1);
  out.reserve(last - first);
  for (std::size_t q = first; q < last; ++q) {
    double sum = 0.0;
    for (std::size_t k = q + 1; k <= q + p; ++k) sum += k < knots.size() ? knots[k] : end_value;
    double t = (sum / static_cast<double>(p) - t0) / span;
    if (t < 0.0) t = 0.0;  // NaN passes both tests unchanged
    if (t > 1.0) t = 1.0;
    out.push_back(base + t * range);
  }
  return out;
}

std::vector<std::vector<Vec2>> multileader_leader_paths(const std::vector<std::vector<Vec3>>& leaders, Vec2 landing,
                                                        bool spline) {
  std::vector<std::vector<Vec2>> out;
  out.reserve(leaders.size());
  for (const std::vector<Vec3>& line : leaders) {
    std::vector<Vec2> path;
    path.reserve(line.size() + 1);
    for (const Vec3& p : line) path.push_back(p.xy());
    path.push_back(landing);
    if (spline && path.size() > 2 && smoothable(path)) {
      const geom::FitOptions opts{geom::KnotSpacing::Chord, std::nullopt, std::nullopt, 0.0};
      path = geom::spline_to_points(geom::spline_through_points(path, false, opts), 0.001);
    }
    out.push_back(std::move(path));
  }
  return out;
}

}  // namespace quodra::doc
