// Small queries several command families share: whether a point lies in a pick area,
// splitting entries at a threshold, a free numbered name, a layout found by name.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

/// A crossing quadrilateral (corners in order) or an axis-aligned box.
struct PickQuad {
  std::array<geom::Vec2, 4> corners;
};
struct PickBox {
  geom::Vec2 min, max;
};
using PickArea = std::variant<PickQuad, PickBox>;

/// Inside the quadrilateral (even-odd) or within tol of one of its edges; inside the box
/// grown by tol (a box whose minimum exceeds its maximum is not grown). Bounds inclusive.
bool point_in_pick_area(const PickArea& area, double x, double y, double tol);

/// Entries (key, a, b) with threshold > min(a, b) go first, the rest second; a NaN on
/// one side leaves the other as the minimum. Both keep their order.
template <typename Key>
std::pair<std::vector<std::tuple<Key, double, double>>, std::vector<std::tuple<Key, double, double>>> split_by_threshold(
    std::vector<std::tuple<Key, double, double>> entries, double threshold) {
  std::pair<std::vector<std::tuple<Key, double, double>>, std::vector<std::tuple<Key, double, double>>> out;
  for (auto& e : entries) {
    const double low = std::fmin(std::get<1>(e), std::get<2>(e));
    (threshold > low ? out.first : out.second).push_back(std::move(e));
  }
  return out;
}

/// base followed by number, when its ASCII lower-case form is not among `taken`
/// (which holds lower-case names).
std::optional<std::string> free_name_candidate(const std::unordered_set<std::string>& taken, std::string_view base,
                                               std::uint64_t number);

/// The name as given when the drawing has a layout of that name (ASCII case ignored).
std::optional<std::string> layout_name_if_exists(const doc::Drawing& drawing, const std::optional<std::string>& name);

}  // namespace quodra::engine
