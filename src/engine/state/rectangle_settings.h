// The option values of RECTANG, which the editing session keeps from one run to the next.
#pragma once

namespace quodra::engine {

/// All 0 when the editing session starts.
struct RectangleSettings {
  double chamfer_first = 0.0;
  double chamfer_second = 0.0;
  double fillet_radius = 0.0;
  double line_width = 0.0;
  double elevation = 0.0;
  double thickness = 0.0;
  double rotation = 0.0;  // radians
};

}  // namespace quodra::engine
