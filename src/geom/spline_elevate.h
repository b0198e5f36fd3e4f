// Degree elevation that keeps the curve's smoothness: the same curve written with a
// higher degree for finer control-point editing. Unlike spline_elevate_degree (which
// leaves every inner knot at full multiplicity, as joining needs), moving a control
// point of the result afterwards does not put corners at the old knots. Exact for
// rational curves too (the work is done on homogeneous control points).
#pragma once

#include <cstdint>
#include <optional>

#include "geom/spline.h"

namespace quodra::geom {

/// The curve with degree `degree` (not below the current one; equal gives the record
/// back unchanged). Unclamped ends are clamped first; every inner knot of multiplicity m
/// ends with multiplicity m + (new degree − old degree), so the continuity is kept. None
/// for an invalid record, a degree beyond 64 or a curve of 50000 or more control points.
/// The result has no fit data; the closed flag and fit options are not carried over.
std::optional<Spline> spline_raise_degree(const Spline& s, std::uint64_t degree);

}  // namespace quodra::geom
