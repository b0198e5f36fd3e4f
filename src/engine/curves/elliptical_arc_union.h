// The one elliptical arc that joining several arcs of one ellipse gives: the union of
// their parameter ranges, less the largest stretch that none of them covers.
#pragma once

#include <utility>
#include <vector>

#include "doc/entity/entity.h"

namespace quodra::engine {

/// Arcs as (start parameter, sweep) in the reference ellipse's parameter measure. The
/// reference with new start and end: the full ellipse (0 to 2π) when nothing is left
/// uncovered, else from the end of the largest gap round to its start (of equally long
/// gaps the later; gaps of 1e-9 or less do not count).
doc::Ellipse merge_elliptical_arcs(const doc::Ellipse& reference, const std::vector<std::pair<double, double>>& arcs);

}  // namespace quodra::engine
