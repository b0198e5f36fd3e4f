// The parameter of the spline point nearest a point: sampled on every knot span under a
// fixed budget of about 20,000 samples and polished by golden-section search.
#pragma once

#include <optional>
#include <vector>

#include "geom/spline.h"

namespace quodra::geom {

/// The domain ends and the distinct knots between them, near-equal neighbours merged
/// (within max(|v|, 1)·1e-15). Validity is not tested.
std::vector<double> spline_breakpoints(const Spline& s);

/// None for an invalid record, degree above 25, a non-finite p or control point.
std::optional<double> spline_nearest_param(const Spline& s, Vec2 p);

/// Golden-section search between the neighbours of the nearest sample.
std::optional<double> refine_nearest_param(const std::vector<double>& samples, Vec2 p, const Spline& s);

}  // namespace quodra::geom
