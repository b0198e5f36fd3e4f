// Named views, saved tiled-viewport configurations and named coordinate systems that
// a drawing keeps; the view and viewport tools own their meaning.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geom/types.h"

namespace quodra::doc {

struct NamedView {
  std::string name;
  std::optional<std::string> layer_state;  // "*VIEW " + name when saved with layers
  std::optional<std::string> layout;       // none: model space
  geom::Vec2 center;
  double height = 0.0;
  double width = 0.0;
  double twist = 0.0;  // radians
  friend bool operator==(const NamedView&, const NamedView&) = default;
};

struct VportTile {
  geom::Vec2 lower_left;   // screen fractions in [0, 1]
  geom::Vec2 upper_right;
  geom::Vec2 center;       // view centre in world coordinates
  double height = 0.0;
  double aspect = 0.0;
  friend bool operator==(const VportTile&, const VportTile&) = default;
};

/// "*Active" is the current tiling.
struct ViewportConfig {
  std::string name;
  std::vector<VportTile> tiles;
  friend bool operator==(const ViewportConfig&, const ViewportConfig&) = default;
};

struct UcsRecord {
  std::string name;
  geom::Vec3 origin;
  geom::Vec3 x_axis{1, 0, 0};
  geom::Vec3 y_axis{0, 1, 0};
  friend bool operator==(const UcsRecord&, const UcsRecord&) = default;
};

}  // namespace quodra::doc
