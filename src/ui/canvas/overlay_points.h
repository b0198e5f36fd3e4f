// The point lists of what the canvas draws over the drawing: arcs and curve pieces
// sampled in the drawing and mapped to the screen through the view, and the capsule
// outlines of the cursor glyph's strokes.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "geom/types.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/cursor_marks.h"

namespace quodra::ui {

/// The arc of `radius` about `centre` from `start` over `sweep` (radians), point i at
/// start + i·sweep/24, for i from `first` to `last`.
std::vector<ScreenPoint> world_arc_screen_points(const CanvasTransform& view, geom::Vec2 centre, double radius,
                                                 double start, double sweep, int first = 0, int last = 24);

/// The piece of a circle about the cursor's angle `phi`, `half_sweep` either way: 97
/// points, 48 steps on each side.
std::vector<ScreenPoint> cursor_arc_piece_points(const CanvasTransform& view, geom::Vec2 centre, double radius,
                                                 double phi, double half_sweep);
/// The same on the ellipse of major axis `major` and axis ratio `ratio`, about the
/// parameter angle `phi`.
std::vector<ScreenPoint> cursor_ellipse_piece_points(const CanvasTransform& view, geom::Vec2 centre, geom::Vec2 major,
                                                     double ratio, double phi, double half_sweep);

/// The cursor's angle for a piece, in [0, 2π); one that is not finite is 0.
double cursor_piece_angle(double phi);
/// The half sweep that covers `half_length` drawing units of the curve, at most π (the
/// whole curve).
double cursor_circle_half_sweep(double radius, double half_length);
double cursor_ellipse_half_sweep(geom::Vec2 major, double ratio, double half_length);

/// Each point through the view, in order, then `extra` as it is when given.
std::vector<ScreenPoint> world_points_to_screen(const CanvasTransform& view, std::span<const geom::Vec2> points,
                                                std::optional<ScreenPoint> extra = std::nullopt);

/// A stroke of the cursor glyph drawn as a capsule: the segment's two ends rounded.
struct CapsuleSegment {
  ScreenPoint from, to;
  float radius = 0;
};
/// Strokes moved by `offset`, their radius grown by `growth`, filled in `fill`; `ready`
/// is a finished shape drawn before them.
struct CapsuleGroup {
  std::optional<MarkFill> ready;
  ScreenPoint offset;
  float growth = 0;
  Rgba fill;
  std::vector<CapsuleSegment> segments;
};

/// The 18 outline points of a capsule: the half circle about its moved end, then the
/// half circle about its moved start.
std::vector<ScreenPoint> capsule_outline_points(const CapsuleSegment& segment, ScreenPoint offset, float growth);

/// The fills of two groups in drawing order: each group's ready shape, then its capsules.
std::vector<MarkFill> capsule_shapes(const CapsuleGroup& first, const CapsuleGroup& second);

}  // namespace quodra::ui
