// What the dimension commands share: the test of a usable scale or spacing.
#pragma once

#include <cmath>

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::dim_detail {

inline bool positive_finite(double v) { return std::isfinite(v) && v > 0; }

}  // namespace quodra::engine::dim_detail
