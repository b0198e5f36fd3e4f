// Where the dividers of nested splits meet: a small square there drags both dividers at
// once. Each split looks only at the dividers laid out inside its own children.
#pragma once

#include <span>
#include <vector>

#include "dock/dock_model.h"
#include "dock/screen_rect.h"

namespace quodra::dock {

inline constexpr std::size_t MAX_SPLIT_HANDLES = 8192;

/// A divider as laid out this frame.
struct SplitHandle {
  NodePath path;
  ScreenRect rect;
  SplitAxis axis = SplitAxis::Horizontal;
};

struct SplitIntersection {
  NodePath other;  ///< the path of the crossing split
  ScreenRect square;
};

/// The squares where the split's divider meets a divider of the other axis among
/// `below` (those of its subtree), kept inside the split's rectangle; the square's side
/// is three divider gaps, at least 12 points.
std::vector<SplitIntersection> split_intersections(const ScreenRect& divider, SplitAxis axis,
                                                   const ScreenRect& split_rect, std::span<const SplitHandle> below,
                                                   float gap);

}  // namespace quodra::dock
