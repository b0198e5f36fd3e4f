/*
 * Compares squared RGB distances over the whole table except entry 0.
 */
#include "base/aci_palette.h"

namespace quodra::base {
std::uint8_t nearest_aci(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const auto& p = ACI_TABLE;
  int best = 1;
  long best_d = -1;
  for (int i = 1; i < 256; ++i) {
    const long dr = long(p[std::size_t(i)].r) - r, dg = long(p[std::size_t(i)].g) - g, db = long(p[std::size_t(i)].b) - b;
    const long d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the earlier entry: white equals both 7 and 255, and gives 7.
    if (best_d < 0 || d < best_d) best = i, best_d = d;
  }
  return std::uint8_t(best);
}

}  // namespace quodra::base
