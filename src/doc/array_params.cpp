// Associative array parameters: validity and the block of each item.
#include "doc/array_params.h"

#include <cmath>

#include "base/utf8.h"

namespace quodra::doc {

namespace {

// The product is compared in two steps: 4000 × 2500 × 1 = 10,000,000 just fits, and a second level
// fails. With a·b at most ten million and c below 2^32, the last product cannot overflow.
bool counts_fit(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  if (a == 0 || b == 0 || c == 0) return false;
  // Each factor is below 2^32, so a·b cannot overflow 64 bits; check before the third.
  std::uint64_t ab = a * b;
  if (ab > kMaxArrayItems) return false;
  return ab * c <= kMaxArrayItems;
}

bool all_finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

bool array_params_valid(const ArrayParams& p) {
  // Trims only for the test; the source keeps its spaces.
  if (base::trim_unicode(p.source).empty()) return false;
  if (!std::isfinite(p.level_spacing)) return false;
  if (p.replaced.size() > kMaxArrayItems) return false;
  if (const auto* r = std::get_if<RectArray>(&p.kind))
    return counts_fit(r->cols, r->rows, p.levels) &&
           all_finite({r->col_spacing, r->row_spacing, r->axis_angle, r->row_elevation});
  const auto& q = std::get<PolarArray>(p.kind);
  return counts_fit(q.items, q.rows, p.levels) &&
         all_finite({q.center.x, q.center.y, q.fill, q.row_spacing, q.row_elevation});
}

// Searches from the back so that the last entry for a position wins. The result refers into p, so
// it must not outlive p or a change to its replaced list.
const std::string& array_item_block(const ArrayParams& p, std::uint32_t i, std::uint32_t j, std::uint32_t level) {
  for (auto it = p.replaced.rbegin(); it != p.replaced.rend(); ++it)
    if (it->i == i && it->j == j && it->level == level) return it->block;
  return p.source;
}

}  // namespace quodra::doc
