// Guards for the sizes of text layout inputs, which may be zero, negative or not finite.
#pragma once

#include <cmath>

namespace quodra::text::detail {

/// v when it is positive and finite, else `fallback`.
inline double positive_or(double v, double fallback) { return v > 0.0 && std::isfinite(v) ? v : fallback; }

}  // namespace quodra::text::detail
