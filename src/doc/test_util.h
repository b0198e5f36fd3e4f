// Values the document tests share.
#pragma once

#include <limits>

#include "geom/types.h"

namespace quodra::doc::testing {

inline constexpr double kInf = std::numeric_limits<double>::infinity();

/// Degrees in radians.
inline double deg(double d) { return d * geom::kPi / 180; }

}  // namespace quodra::doc::testing
