// The reach of a scale bar's shapes.
#include "engine/annotation/scale_bar_width.h"

namespace quodra::engine {

double scale_bar_width(const std::vector<ScaleBarItem>& items, double base_x, double start) {
  double width = start;
  auto reach = [&](geom::Vec2 p) {
    const double d = p.x - base_x;
    if (d > width) width = d;  // false for NaN
  };
  for (const ScaleBarItem& item : items) {
    if (const auto* b = std::get_if<ScaleBarBlock>(&item))
      for (geom::Vec2 p : b->corners) reach(p);
    else if (const auto* o = std::get_if<ScaleBarOutline>(&item))
      for (geom::Vec2 p : o->points) reach(p);
  }
  return width;
}

}  // namespace quodra::engine
