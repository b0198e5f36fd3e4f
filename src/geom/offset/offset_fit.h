// Fitting a spline through the true offset of a curve: sample the offset points of a
// plan, fit, measure how far the fit strays between the points, add points where it
// strays beyond the tolerance, and fit again, within a point budget and 24 fits.
#pragma once

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include "geom/offset/curve_offset_source.h"
#include "geom/spline.h"

namespace quodra::geom {

/// A run of increasing source parameters, sampled at the source's offset points.
struct OffsetPartPiece {
  std::vector<double> params;
};
/// The arc round a corner: points center + |d|·(cos a, sin a).
struct OffsetPartArc {
  Vec2 center;
  std::vector<double> angles;
};
using OffsetPart = std::variant<OffsetPartPiece, OffsetPartArc>;

struct OffsetPlan {
  std::vector<OffsetPart> parts;  ///< in curve order; an arc follows the piece it ends
  OffsetSource source;
  double distance = 0.0;    ///< positive: left of increasing parameter
  double tolerance = 0.0;   ///< largest allowed deviation from the true offset
  std::size_t budget = 0;   ///< largest total number of parameters refinement may reach
  bool closed = false;
};

/// spline_point_at over the record's domain (missing bounds 0 and 1), validity untested.
Vec2 spline_point_in_domain(const Spline& s, double t);

/// The tolerance raised to (|d| + the larger box side)·1e-10 for large drawings.
double offset_fit_tolerance(double tolerance, double d, const Extents& box);

/// The point of a sample; a part's ends resolve to the shared point of its neighbour.
std::optional<Vec2> part_sample_point(const OffsetPlan& plan, std::size_t part, std::size_t sample);

/// The end condition of an open plan: the source tangent, reversed where the offset runs
/// backwards; none when the offset's end chord is nearly perpendicular to it.
std::optional<Vec2> offset_end_tangent(const OffsetPlan& plan, bool at_end);

/// The fitted offset; none only when the first pass fails. Refines the plan in place.
std::optional<Spline> fit_offset_plan(OffsetPlan& plan);

}  // namespace quodra::geom
