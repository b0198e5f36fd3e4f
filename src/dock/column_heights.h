// Sharing a dock column's body height among its tab groups, every frame: minimized
// groups get their tab bar, sized groups their height, the filling groups what is left,
// and when the column is too short the groups nearest the filling ones give way first.
// Beside it the proportional shrink of a row of lengths toward their minimums.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace quodra::dock {

struct GroupHeightLimits {
  float preferred = 0.0f;
  float minimum = 0.0f;  ///< not above `preferred`
  float fill = 0.0f;     ///< 0 when no panel asks to fill
};

struct GroupHeightInput {
  std::optional<float> saved_height;
  std::optional<GroupHeightLimits> limits;
  float floor = 0.0f;  ///< tab bar plus the smallest open content height
  bool minimized = false;
};

struct ShrinkItem {
  float length = 0.0f;
  std::optional<float> minimum;  ///< only items with a minimum shrink
};

/// One height per group, in column order. The heights may add up to more than
/// `available` when the floors alone do not fit.
std::vector<float> share_column_heights(std::span<const GroupHeightInput> groups, float tab_bar_height,
                                        float available);
/// Each group's wish before any cut; filling groups wish 0.
std::vector<float> desired_group_heights(std::span<const GroupHeightInput> groups, float tab_bar_height,
                                         const std::vector<bool>& filling);
std::vector<float> shrink_lengths_to_fit(std::span<const ShrinkItem> items, float available);

}  // namespace quodra::dock
