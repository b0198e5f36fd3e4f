// Pairwise comparisons of the viewport's per-layer lists.
#include "doc/entity/sheet_kinds.h"

namespace quodra::doc {

// Both comparisons here go by vector equality: lengths must match and pairs must agree position by
// position, so the same pairs reordered count as different.
bool string_pairs_equal(const std::vector<std::pair<std::string, std::string>>& a,
                        const std::vector<std::pair<std::string, std::string>>& b) {
  return a == b;
}

bool named_colors_equal(const std::vector<std::pair<std::string, Color>>& a,
                        const std::vector<std::pair<std::string, Color>>& b) {
  return a == b;
}

}  // namespace quodra::doc
