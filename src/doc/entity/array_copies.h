// How many copies of a reference's array are drawn, picked and measured.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "doc/entity/insert_kind.h"

namespace quodra::doc {

/// The most copies of one reference's array that are drawn, picked or measured: a small
/// file may ask for a billion, and each costs the whole block.
inline constexpr std::uint64_t kMaxArrayCopies = 100'000;

/// The columns and rows of a reference's array that are drawn. A direction without
/// spacing puts every copy on the first one, so it counts once; past `limit` copies (at
/// least one is drawn) the last rows are left out (`left_out` says how many distinct
/// copies that drops).
struct ArrayCopies {
  std::uint32_t cols = 1, rows = 1;
  std::uint64_t left_out = 0;
};

inline ArrayCopies array_copies_shown(const Insert& ins, std::uint64_t limit = kMaxArrayCopies) {
  limit = std::max<std::uint64_t>(limit, 1);
  auto distinct = [](std::uint32_t n, double spacing) {
    return spacing == 0.0 || !std::isfinite(spacing) ? 1u : std::max<std::uint32_t>(n, 1);
  };
  const std::uint32_t cols = distinct(ins.cols, ins.col_spacing), rows = distinct(ins.rows, ins.row_spacing);
  ArrayCopies out;
  out.cols = std::uint32_t(std::min<std::uint64_t>(cols, limit));
  out.rows = std::uint32_t(std::clamp<std::uint64_t>(limit / out.cols, 1, rows));
  out.left_out = std::uint64_t(cols) * rows - std::uint64_t(out.cols) * out.rows;
  return out;
}

}  // namespace quodra::doc
