// Limits the spline sources share.
#pragma once

#include <cstddef>

namespace quodra::geom::detail {

/// The highest degree a valid spline record has.
inline constexpr std::size_t kMaxSplineDegree = 64;

/// Knots closer than this count as one.
inline constexpr double kKnotEq = 1e-12;

}  // namespace quodra::geom::detail
