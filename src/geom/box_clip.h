// Clipping a line to an axis-aligned box.
#pragma once

#include <optional>
#include <utility>

#include "geom/types.h"

namespace quodra::geom {

/// Liang–Barsky over the parameter range [t0, t1] of p + t·v: the part of the range
/// inside the box (edges count), or none.
std::optional<std::pair<double, double>> clip_parameters(Vec2 p, Vec2 v, const Extents& box, double t0, double t1);

/// A line cut down to the part inside the box, none when no part of positive length is
/// inside; an arc comes back unchanged.
std::optional<Segment> clip_segment_to_box(const Segment& segment, const Extents& box);

}  // namespace quodra::geom
