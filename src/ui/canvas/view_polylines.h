// Polylines the interface painter draws over the canvas: cut to the part of the drawing
// the view shows, turned into screen runs, and stroked solid or dashed with one dash
// pattern running on along the whole polyline, across the pieces the cut leaves out.
#pragma once

#include <span>
#include <vector>

#include "geom/types.h"
#include "render/render_options.h"
#include "ui/canvas/canvas_view.h"
#include "ui/look/theme.h"

struct ImDrawList;

namespace quodra::ui {

/// One visible piece of a polyline on screen, and how far along the whole polyline (in
/// screen points) it starts.
struct ScreenRun {
  std::vector<ScreenPoint> points;
  float start = 0;
};

/// The screen runs of a polyline in drawing coordinates, cut to `clip` (a drawing
/// rectangle; an empty one shows nothing). A segment with an end that is not finite
/// breaks the run; segments leaving and re-entering the rectangle start a new one.
std::vector<ScreenRun> view_polyline_runs(const CanvasTransform& view, const render::Rect& clip,
                                          std::span<const geom::Vec2> points);
/// The same into `runs`, whose first entries (and their point buffers) are reused; gives
/// how many of them hold this polyline's runs.
std::size_t view_polyline_runs(const CanvasTransform& view, const render::Rect& clip, std::span<const geom::Vec2> points,
                               std::vector<ScreenRun>& runs);

/// The dash period of dashed overlays: 6 points drawn, 4 left out.
inline constexpr float kRunDashOn = 6.0f, kRunDashOff = 4.0f;

/// Strokes one run: solid as one open path (nothing for a width that is not positive or
/// a colour fully transparent), dashed with the period above started where the run
/// lies in the pattern laid from the polyline's start.
void push_run_shapes(ImDrawList& draw, bool dashed, float width, Rgba colour, const ScreenRun& run);

}  // namespace quodra::ui
