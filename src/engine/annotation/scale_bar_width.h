// How far a scale bar's drawn shapes reach to the right of its corner.
#pragma once

#include <vector>

#include "engine/annotation/scale_bar_builder.h"

namespace quodra::engine {

/// The largest of `start` and x − `base_x` over the corners of the blocks and the
/// points of the outlines; labels take no part and a NaN difference is ignored.
double scale_bar_width(const std::vector<ScaleBarItem>& items, double base_x, double start);

}  // namespace quodra::engine
