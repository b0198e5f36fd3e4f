// The drafting grid and the coordinate axes behind the drawing: an orthogonal or
// isometric grid whose spacing coarsens with the zoom so that lines never crowd closer
// than 8 points, every n-th line a major one, and the X and Y axes through the origin.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/types.h"
#include "ui/canvas/canvas_view.h"
#include "ui/look/theme.h"

struct ImDrawList;

namespace quodra::engine {
struct Session;
}

namespace quodra::ui {

/// What the grid reads of the session and its current drawing.
struct CanvasGridSettings {
  bool gridmode = true;
  bool isodraft = false;
  geom::Vec2 gridunit{0.5, 0.5};  ///< x: orthogonal spacing, y: isometric spacing
  geom::Vec2 snapunit{0.5, 0.5};  ///< x: orthogonal spacing when the grid unit's x is 0
  std::uint32_t gridmajor = 5;    ///< 0 counts as 1
  geom::Vec2 snap_base{0, 0};     ///< the isometric grid's origin and angle (radians)
  double snap_angle = 0;
};

/// The session's drafting grid settings with the current drawing's SNAPBASE and SNAPANG.
CanvasGridSettings canvas_grid_settings(const engine::Session& session);

/// The palette entries of grid lines and axes.
namespace grid_colour {
inline constexpr std::uint8_t kMinor = 16, kMajor = 17, kXAxis = 18, kYAxis = 19;
}

/// A line on screen with the palette entry it is drawn in.
struct GridLine {
  ScreenPoint a, b;
  std::uint8_t colour = grid_colour::kMinor;
};

/// No more lines than this in one direction; a denser grid is not drawn at all.
inline constexpr std::int64_t kGridMaxLines = 2000;

/// The spacing actually drawn: `base` (at least 1e-12) times 5 until `factor` × spacing ×
/// scale reaches 8 points, at most 40 times.
double coarsened_grid_spacing(double base, double scale, double factor);

/// The grid lines (vertical then horizontal, or the isometric families) followed by the
/// X and Y axes, which are there with the grid off too, for the view.
std::vector<GridLine> canvas_grid_lines(const CanvasGridSettings& grid, const CanvasTransform& view);

/// Adds the lines to the painter, 1 point wide.
void draw_canvas_grid(ImDrawList& draw, const CanvasGridSettings& grid, const CanvasTransform& view,
                      const Palette& palette);

}  // namespace quodra::ui
