// What the spline edit tests share: the fit points of their fitted spline.
#pragma once

#include <vector>

#include "geom/types.h"

namespace quodra::engine::splinedit_test {

inline const std::vector<geom::Vec2> kFit{{0, 0}, {2, 1}, {4, 0}, {6, 1}};

}  // namespace quodra::engine::splinedit_test
