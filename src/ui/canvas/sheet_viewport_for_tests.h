// A layout "Sheet" with one floating viewport, for the tests of what the canvas shows
// through it: 8 × 6 paper units at (5, 4), onto model space around (50, 35).
#pragma once

#include "doc/drawing.h"

namespace quodra::ui::testing {

/// Adds the layout and its viewport, whose view is `view_height` model units high (30 is
/// 1:5, 300 is 1:50); the viewport's handle.
inline doc::Handle add_sheet_viewport(doc::Drawing& d, double view_height) {
  d.layouts.push_back(doc::DrawingLayout{.name = "Sheet"});
  doc::Viewport vp;
  vp.center = {5, 4, 0};
  vp.width = 8;
  vp.height = 6;
  vp.view_center = {50, 35};
  vp.view_height = view_height;
  vp.id = 2;
  return *doc::add_entity(d, doc::Space::paper("Sheet"), doc::Common{}, vp);
}

}  // namespace quodra::ui::testing
