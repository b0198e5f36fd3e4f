// Moving the boundary between two neighbours in a row of items with minimum and maximum
// lengths (the entries of a stack, the groups of a column), and turning a laid-out first
// length into a split's size rule.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "dock/dock_model.h"

namespace quodra::dock {

struct ResizeItem {
  float length = 0, min = 0, max = 0;
};

/// How far the boundary after item k may move: lower <= 0 <= upper.
std::pair<float, float> split_delta_range(std::span<const ResizeItem> items, std::size_t k);
/// The lengths after moving the boundary after item k by delta (positive: the near item
/// grows); only the item next to the boundary grows, the other side gives up length from
/// the boundary outwards, and the total stays the same.
std::vector<float> resize_at_split(std::span<const ResizeItem> items, std::size_t k, float delta);

struct SplitSizeRecord {
  NodePath path;
  SplitSize size;
  friend bool operator==(const SplitSizeRecord&, const SplitSizeRecord&) = default;
};

/// The split size of that kind for a first length out of a total; none when the total is
/// not a positive finite number or the first length not finite.
std::optional<SplitSize> split_size_for(SizeKind kind, float first, float total);
void record_split_size(const NodePath& path, SizeKind kind, float first, float total,
                       std::vector<SplitSizeRecord>& records);

}  // namespace quodra::dock
