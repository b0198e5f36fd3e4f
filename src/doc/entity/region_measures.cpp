// Region area, perimeter, extents, loop nesting and mass properties.
#include "doc/entity/region_measures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "geom/bulge.h"

namespace quodra::doc {

namespace {

geom::BulgePolyline closed_loop(const HatchLoop& l) { return geom::BulgePolyline{l.vertices, true}; }

// A width that overflows between finite ends still measures the box as huge.
double span(double lo, double hi) {
  const double d = hi - lo;
  return std::isinf(d) && std::isfinite(lo) && std::isfinite(hi) ? std::numeric_limits<double>::max() : d;
}

// Chords within 1e-5 of the region's size: flattened moments then stay within about
// that fraction of the exact ones, at a few hundred points per circle.
double flattening_tolerance(const Region& region) {
  const geom::Extents box = region_extents(region);
  if (box.is_empty()) return 1e-6;
  const double tol = 1e-5 * span(box.min.x, box.max.x) + 1e-5 * span(box.min.y, box.max.y);
  return std::fmax(tol, 1e-12);
}

// The first edge longer than 1e-12 with a finite midpoint; that point lies on the loop
// and decides its nesting.
std::optional<Vec2> probe_point(const std::vector<Vec2>& q) {
  for (std::size_t k = 0; k < q.size(); ++k) {
    const Vec2 a = q[k], b = q[(k + 1) % q.size()];
    const Vec2 mid = geom::point_midpoint(a, b);
    if (geom::length(b - a) > 1e-12 && geom::is_finite(mid)) return mid;
  }
  return std::nullopt;
}

bool inside_even_odd(const std::vector<Vec2>& q, Vec2 p) {
  bool in = false;
  for (std::size_t k = 0; k < q.size(); ++k) {
    const Vec2 a = q[k == 0 ? q.size() - 1 : k - 1], b = q[k];
    if ((p.y < b.y) != (p.y < a.y) && p.x < b.x + (p.y - b.y) * (a.x - b.x) / (a.y - b.y)) in = !in;
  }
  return in;
}

}  // namespace

std::vector<geom::Curve> region_curves(const Region& region) {
  std::vector<geom::Curve> out;
  for (const HatchLoop& l : region.loops)
    for (const geom::Segment& s : geom::polyline_segments(closed_loop(l))) out.emplace_back(s);
  return out;
}

namespace {

std::vector<std::vector<Vec2>> loop_points(const std::vector<HatchLoop>& loops, double tolerance) {
  std::vector<std::vector<Vec2>> out;
  out.reserve(loops.size());
  for (const HatchLoop& l : loops) out.push_back(geom::polyline_to_points(closed_loop(l), tolerance));
  return out;
}

}  // namespace

std::vector<std::vector<Vec2>> region_loop_points(const Region& region, double tolerance) {
  return loop_points(region.loops, tolerance);
}

std::vector<std::vector<Vec2>> hatch_loop_points(const Hatch& hatch, double tolerance) {
  return loop_points(hatch.loops, tolerance);
}

double region_area(const Region& region) {
  double total = 0.0;
  for (const HatchLoop& l : region.loops) {
    const double a = std::fabs(geom::polyline_area(closed_loop(l)));
    total += l.outer ? a : -a;
  }
  return total;
}

double region_perimeter(const Region& region) {
  double total = 0.0;
  for (const HatchLoop& l : region.loops) total += geom::polyline_length(closed_loop(l));
  return total;
}

geom::Extents region_extents(const Region& region) {
  geom::Extents box;
  for (const HatchLoop& l : region.loops)
    if (geom::Extents b = geom::polyline_bounds(closed_loop(l)); !b.is_empty()) box = geom::extents_union(box, b);
  return box;
}

void classify_region_loops(Region& region) {
  const std::vector<std::vector<Vec2>> loops = region_loop_points(region, flattening_tolerance(region));
  // A loop's box must hold the point before its edges are walked: regions of many small
  // loops (lettering, perforations) then cost little more than one walk per loop. A loop
  // with a non-finite point has no box that bounds its edges, and is always walked.
  std::vector<std::optional<geom::Extents>> boxes;
  boxes.reserve(loops.size());
  for (const std::vector<Vec2>& q : loops) {
    geom::Extents b;
    for (Vec2 p : q) b.add(p);
    const bool all_finite = std::all_of(q.begin(), q.end(), [](Vec2 p) { return geom::is_finite(p); });
    boxes.push_back(all_finite ? std::optional(b) : std::nullopt);
  }
  auto in_box = [](const std::optional<geom::Extents>& b, Vec2 p) {
    return !b || (p.x >= b->min.x && p.x <= b->max.x && p.y >= b->min.y && p.y <= b->max.y);
  };
  for (std::size_t j = 0; j < loops.size(); ++j) {
    std::size_t count = 0;
    if (const std::optional<Vec2> p = probe_point(loops[j]))
      for (std::size_t i = 0; i < loops.size(); ++i)
        if (i != j && loops[i].size() > 2 && in_box(boxes[i], *p) && inside_even_odd(loops[i], *p)) ++count;
    region.loops[j].outer = count % 2 == 0;
  }
}

RegionMassProperties region_mass_properties(const Region& region) {
  const geom::Extents box = region_extents(region);
  const std::vector<std::vector<Vec2>> loops = region_loop_points(region, flattening_tolerance(region));
  // Sums are taken about the box's centre and moved to the origin afterwards: about the
  // origin, a small region at survey coordinates loses most of its digits to cancellation.
  const Vec2 o = box.is_empty() ? Vec2{} : geom::point_midpoint(box.min, box.max);
  double A = 0, Sx = 0, Sy = 0, X2 = 0, Y2 = 0, XY = 0;
  for (std::size_t j = 0; j < loops.size(); ++j) {
    const std::vector<Vec2>& q = loops[j];
    const std::size_t n = q.size();
    if (n < 3) continue;
    double a = 0;
    for (std::size_t k = 1; k + 1 < n; ++k) a += geom::cross(q[k] - q[0], q[k + 1] - q[0]);
    a /= 2;
    // Outer loops count positively and holes negatively, whichever way they run; a NaN
    // area counts as negative.
    const bool negative = !(a >= 0);
    const double sign = negative != region.loops[j].outer ? 1.0 : -1.0;
    for (std::size_t k = 0; k < n; ++k) {
      const Vec2 p = q[k] - o, r = q[(k + 1) % n] - o;
      const double c = sign * (p.x * r.y - r.x * p.y);
      A += c / 2;
      Sx += (p.x + r.x) * c / 6;
      Sy += (p.y + r.y) * c / 6;
      X2 += (p.x * p.x + p.x * r.x + r.x * r.x) * c / 12;
      Y2 += (p.y * p.y + p.y * r.y + r.y * r.y) * c / 12;
      XY += (2 * p.x * p.y + p.x * r.y + r.x * p.y + 2 * r.x * r.y) * c / 24;
    }
  }
  RegionMassProperties m;
  const bool has_area = std::fabs(A) > 1e-300;
  const Vec2 local = has_area ? Vec2{Sx / A, Sy / A} : Vec2{};  // the centroid about o
  m.centroid = has_area ? o + local : Vec2{};
  m.area = region_area(region);
  m.perimeter = region_perimeter(region);
  m.extents = box;
  // Parallel axes: ∫y² about the origin = ∫y'² + 2·o.y·∫y' + o.y²·A, and so on.
  m.moments = {Y2 + 2 * o.y * Sy + o.y * o.y * A, X2 + 2 * o.x * Sx + o.x * o.x * A};
  m.product = XY + o.x * Sy + o.y * Sx + o.x * o.y * A;
  m.centroid_moments = {Y2 - A * local.y * local.y, X2 - A * local.x * local.x};
  m.centroid_product = XY - A * local.x * local.y;
  return m;
}

}  // namespace quodra::doc
