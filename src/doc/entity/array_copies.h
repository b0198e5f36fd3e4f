// Which copies of a reference's array are drawn, picked and snapped to.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "doc/entity/insert_kind.h"

namespace quodra::doc {

/// A reference's array has at most this many columns and as many rows that are drawn,
/// picked or snapped to; what the copies cost beyond that is bounded by each walk's own
/// limit (the render's count of instances, a pick's budget).
inline constexpr std::uint32_t kMaxArraySide = 10000;

/// The columns and rows of a reference's array that are walked, rows outer. A count of 0
/// is one; a direction without spacing puts every copy on the first one, which adds
/// nothing, so it counts once. `left_out`: the distinct copies past kMaxArraySide.
struct ArrayGrid {
  std::uint32_t cols = 1, rows = 1;
  std::uint64_t left_out = 0;
};

inline ArrayGrid array_grid(const Insert& ins) {
  auto distinct = [](std::uint32_t n, double spacing) {
    return spacing == 0.0 || !std::isfinite(spacing) ? 1u : std::max<std::uint32_t>(n, 1);
  };
  const std::uint32_t cols = distinct(ins.cols, ins.col_spacing), rows = distinct(ins.rows, ins.row_spacing);
  ArrayGrid out;
  out.cols = std::min(cols, kMaxArraySide);
  out.rows = std::min(rows, kMaxArraySide);
  out.left_out = std::uint64_t(cols) * rows - std::uint64_t(out.cols) * out.rows;
  return out;
}

}  // namespace quodra::doc
