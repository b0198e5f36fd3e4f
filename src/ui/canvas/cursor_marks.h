// What the canvas draws at the pointer, as plain screen shapes: the crosshair with its
// pick box, the hand of realtime panning, the object snap marker of each snap mode with
// its tip, and the tracking display (acquired points, dotted paths, the tracked point
// and its tooltip). Building the shapes needs no window; `paint_marks` draws them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/canvas_input/canvas_input.h"
#include "engine/snap/tracking.h"
#include "ui/canvas/canvas_view.h"
#include "ui/look/theme.h"

struct ImDrawList;

namespace quodra::ui {

struct MarkStroke {
  std::vector<ScreenPoint> points;
  bool closed = false;
  Rgba colour;
  float width = 1;
};
struct MarkCircle {
  ScreenPoint centre;
  float radius = 0;
  bool filled = false;
  Rgba colour;
  float width = 1;
};
/// A filled convex polygon.
struct MarkFill {
  std::vector<ScreenPoint> points;
  Rgba colour;
};
/// A text on a filled box with corner radius 2: the box runs from `box` to `box` plus
/// the text size plus `grow`; the text starts at `text_at`.
struct MarkText {
  std::string text;
  ScreenPoint box, grow, text_at;
  Rgba fill, ink;
  float size = 11.5f;
};
/// Shapes in painting order: fills, then strokes, circles, texts.
struct MarkList {
  std::vector<MarkFill> fills;
  std::vector<MarkStroke> strokes;
  std::vector<MarkCircle> circles;
  std::vector<MarkText> texts;
};

void paint_marks(ImDrawList& draw, const MarkList& marks);

struct CrosshairParams {
  float x = 0, y = 0;        ///< the centre on screen
  float view_height = 0;     ///< the canvas rectangle's height in points
  double cursorsize = 5;     ///< CURSORSIZE, percent of the view height
  double pickbox = 3;        ///< PICKBOX
  bool show_pick_box = true;
  double snap_angle = 0;     ///< SNAPANG of the drawing, radians
  double twist = 0;          ///< the view's rotation, radians
  bool isodraft = false;
  std::uint8_t isoplane = 0;
  Rgba colour;
};
/// Arms of max(height × CURSORSIZE / 100, 12) points with a gap of the pick box's half
/// size (PICKBOX × 1.5) where it shows; an axis-aligned cross unless the snap angle plus
/// the twist is off the quarter turns or isometric drafting is on.
MarkList crosshair_marks(const CrosshairParams& p);

/// The badge beside the pointer that tells several objects overlap under the pick box:
/// two 9 px squares above and right of (x, y), filled and outlined 1 px, the second
/// painted over the first.
std::array<MarkList, 2> cycling_badge_marks(float x, float y, Rgba fill, Rgba outline);

/// The outline of a rounded rectangle from its corner centres (upper right, lower right,
/// lower left, upper left; y down) and corner radius: six points per corner, clockwise on
/// screen from the top of the upper right arc, 24 in all.
std::vector<ScreenPoint> rounded_rect_points(const std::array<ScreenPoint, 4>& centres, float r);

/// The hand shown at the pointer during realtime panning, over a halo.
MarkList pan_hand_marks(float x, float y, Rgba colour, Rgba halo);

enum class SnapGlyph : std::uint8_t {
  Square,         ///< Endpoint
  Triangle,       ///< Midpoint
  Circle,         ///< Center, Geometric Center
  Node,           ///< circle with diagonals
  Diamond,        ///< Quadrant
  Cross,          ///< Intersection
  CrossSquare,    ///< Apparent Intersection
  Insertion,
  Perpendicular,
  Tangent,
  Hourglass,      ///< every other mode, and anything but one known bit
};
SnapGlyph snap_glyph(std::uint32_t mode);

/// The marker (AUTOSNAP bit 1) of half size `radius` in 2-point strokes and the snap
/// tip with `label` (bit 4) at the snap point on screen.
MarkList snap_marker_marks(float x, float y, std::uint32_t mode, std::string label, std::uint32_t autosnap,
                           float radius, Rgba colour);

/// One "name: distance < angle" line per entry (the engine's texts for the tracking
/// paths), then the tracking message; empty unless AUTOSNAP has bit 32 and there is a
/// tracking state.
std::vector<std::string> tracking_tooltip_lines(std::uint32_t autosnap,
                                                const std::optional<engine::TrackingResult>& tracking,
                                                std::span<const engine::TrackingTooltipText> entries);

/// Acquired points as pluses (parallel ones as two slanted strokes), the paths TRACKPATH
/// allows dotted over `path_length` drawing units each way, the tracked-point cross and
/// the tooltip.
struct AcquiredMark {
  geom::Vec2 point;
  bool parallel = false;
};
MarkList tracking_marks(const CanvasTransform& view, const std::vector<AcquiredMark>& acquired,
                        const std::optional<engine::TrackingResult>& tracking, double path_length,
                        std::uint8_t trackpath, const std::vector<std::string>& tooltip, Rgba colour);
std::vector<AcquiredMark> acquired_marks(const engine::TrackingState& state);

/// The crosshair's colour over a layout's paper: dark over a light colour (luminance
/// above 0.5), light over a dark one.
Rgba cursor_colour_over(Rgba under);

}  // namespace quodra::ui
