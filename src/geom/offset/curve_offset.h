// Offsets of splines and elliptical arcs as new splines within a tolerance: the sharp
// corners of a spline get an arc round the outside or a trim on the inside, and the
// first samples are spread over the spans by how much the tangent turns.
#pragma once

#include <optional>
#include <vector>

#include "geom/offset/curve_offset_source.h"
#include "geom/spline.h"

namespace quodra::geom {

/// A window of source parameters and the tangent's total turning across it.
struct SpanTurning {
  double a = 0.0;
  double b = 0.0;
  double turning = 0.0;
};

/// The turning over each pair of consecutive parameters, from m tangent samples each.
std::vector<SpanTurning> span_turning(const std::vector<double>& params, std::size_t m, const OffsetSource& src);

/// One sample per eighth of a half-turn of tangent, 1 to 64 per window, summed.
double sample_demand(const std::vector<SpanTurning>& windows);

/// The offset by d (positive: left of increasing parameter); none when the curve cannot
/// be offset.
std::optional<Spline> spline_offset(const Spline& s, double d, double tolerance);
/// The same for an elliptical arc; a full ellipse offset inwards by its minor semi-axis
/// or more has none.
std::optional<Spline> ellipse_offset(const EllipseGeom& e, double d, double tolerance);

}  // namespace quodra::geom
