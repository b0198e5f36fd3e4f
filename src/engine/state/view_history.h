// The views a document showed before, for zoom previous.
#pragma once

#include <cstddef>
#include <vector>

#include "geom/types.h"

namespace quodra::engine {

/// A view: centre and height in the units of the space it shows.
struct ViewState {
  geom::Vec2 center{6.0, 4.5};
  double height = 10.0;
  friend bool operator==(const ViewState&, const ViewState&) = default;
};

inline constexpr std::size_t kMaxViewHistory = 50;

/// Earlier views, oldest first, at most 50.
struct ViewHistory {
  std::vector<ViewState> views;
};

}  // namespace quodra::engine
