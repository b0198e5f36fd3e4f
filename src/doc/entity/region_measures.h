// Measures of a region (closed bulge loops, outer ones adding area and holes removing
// it): its curves, flattened loops, area, perimeter, extents, the outer/inner
// classification of its loops by nesting, and its mass properties.
#pragma once

#include <utility>
#include <vector>

#include "doc/entity/fill_kinds.h"
#include "geom/curve.h"

namespace quodra::doc {

/// Second moments and products are about the origin, then again about the centroid.
/// The centroid and moments come from the loops flattened finely; area, perimeter and
/// extents from the exact arcs.
struct RegionMassProperties {
  geom::Extents extents;
  Vec2 centroid;  ///< (0, 0) when the flattened area is (nearly) zero
  double area = 0.0;
  double perimeter = 0.0;
  std::pair<double, double> moments{};  ///< ∫y² dA, ∫x² dA
  double product = 0.0;                 ///< ∫xy dA
  std::pair<double, double> centroid_moments{};
  double centroid_product = 0.0;
  friend bool operator==(const RegionMassProperties&, const RegionMassProperties&) = default;
};

/// Each loop's pieces in order, every loop closed.
std::vector<geom::Curve> region_curves(const Region& region);

/// One point list per loop at the chord tolerance, each ending back at its start.
std::vector<std::vector<Vec2>> region_loop_points(const Region& region, double tolerance);
/// The same for a hatch's boundary loops.
std::vector<std::vector<Vec2>> hatch_loop_points(const Hatch& hatch, double tolerance);

/// Outer loops' areas less the holes', whatever the loops' directions.
double region_area(const Region& region);
double region_perimeter(const Region& region);
geom::Extents region_extents(const Region& region);

/// Sets every loop's `outer` flag from the nesting: a loop inside an even number of
/// others (none included) is outer, inside an odd number a hole.
void classify_region_loops(Region& region);

RegionMassProperties region_mass_properties(const Region& region);

}  // namespace quodra::doc
