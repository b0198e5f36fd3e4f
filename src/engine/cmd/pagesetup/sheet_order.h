// The drawing's layouts in tab order (stable for equal tab orders), the order sheets are
// listed, plotted and searched in.
#pragma once

#include <vector>

#include "doc/drawing.h"
#include "io/export/plot_request.h"

namespace quodra::engine {

inline std::vector<const doc::DrawingLayout*> layouts_by_tab_order(const doc::Drawing& d) {
  std::vector<const doc::DrawingLayout*> order;
  for (const doc::DrawingLayout& l : d.layouts) order.push_back(&l);
  io::sort_layouts_by_tab_order(order);
  return order;
}

}  // namespace quodra::engine
