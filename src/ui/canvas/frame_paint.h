// The canvas frame's painting order and the rules of its own shapes: which layers a
// frame paints and in what order (background, grid, paper, drawing, highlights, grips,
// previews, comparison, selection window, cursor marks, axis icon, view label, pointer),
// grip limits and
// colours, the preview band colour, the selection area colour and the window/crossing
// decision in a twisted view, and highlight painting with the dashed effect.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "render/display_list.h"
#include "ui/canvas/canvas_view.h"
#include "ui/look/theme.h"

struct ImDrawList;

namespace quodra::ui {

/// The steps in painting order.
enum class PaintStep : std::uint8_t {
  Background,
  Grid,               ///< model space: the drafting grid and the axes, behind the drawing
  Paper,              ///< a layout's sheet: surround, shadow, paper, printable area
  DisplayList,
  HoverHighlight,
  SelectionHighlight,
  CompareOverlay,     ///< a drawing comparison's veil, highlights and change boxes, under grips and previews
  Grips,
  CommandHoverPreview,
  PreviewEntities,
  SelectionWindow,
  Lasso,
  TrackingMarks,
  SnapMarker,
  AxisIcon,
  ViewLabel,
  PanHand,
  Crosshair,
};

/// What the frame has to paint; every flag is the condition its step needs.
struct FrameConditions {
  bool drawing = false;           ///< a drawing is open
  bool model_space = false;       ///< model space is current
  bool axis_icon = false;         ///< the UCS icon is switched on
  bool display_list = false;      ///< the canvas holds a display list
  bool paper = false;             ///< that list carries a layout's sheet
  bool hover_highlight = false;   ///< an object is hovered outside the highlight set, no hover preview
  bool selection_highlight = false;  ///< HIGHLIGHT on and the highlight set not empty
  bool grips = false;
  bool command_hover_preview = false;
  bool preview_entities = false;  ///< a command runs, a LISP request or a tracking point waits (at the cursor point)
  bool compare_overlay = false;   ///< a comparison shows on this document and space
  bool selection_window = false;
  bool lasso = false;             ///< a lasso is being drawn
  bool cursor_point = false;
  bool snap_marker = false;
  bool realtime_pan = false;
  bool pointer_over_canvas = false;  ///< hovered, with a position, not over an overlay
};

/// The steps of one frame in painting order. Without a drawing only the background and
/// the pointer are painted.
std::vector<PaintStep> canvas_paint_steps(const FrameConditions& c);

/// Objects of a selection that get grips: none beyond GRIPOBJLIMIT (0: no limit), else
/// at most the first 200.
std::size_t grip_object_count(std::size_t selected, std::uint32_t gripobjlimit);
inline constexpr std::size_t kMaxGripObjects = 200;

/// A grip's fill: the hot grip colour wins, then the hover colour under the pointer.
Rgba grip_fill(const Palette& palette, bool hot, bool under_pointer);
inline constexpr Rgba kGripHoverColour{255, 127, 159, 255}, kGripOutline{16, 48, 128, 255};

/// The command hover preview's band: each channel of the background × 0.75 + 0.5, alpha 191.
Rgba command_preview_colour(Rgba background);

/// The fill of a selection area: the standard colour `aci` at opacity / 100 (straight
/// alpha, as the interface painter blends).
Rgba selection_area_colour(std::uint8_t aci, std::uint8_t opacity);

/// A selection window from corner a to cursor b is a crossing when b lies left of a in
/// the view's axes (turned by the twist).
bool window_is_crossing(WorldPoint a, WorldPoint b, double twist);

/// How a highlight draws: the stroke width in points and the dashed effect (strokes 6
/// on, 4 off; fills as their outline loops).
struct HighlightStyle {
  float width = 1.5f;
  bool dashed = false;
};
HighlightStyle hover_highlight_style(std::uint8_t previeweffect);
HighlightStyle selection_highlight_style(std::uint8_t selectioneffect);
/// The colour with each channel times its alpha, as the GPU renderer blends it.
std::array<std::uint8_t, 4> premultiplied(Rgba c);

/// Draws the primitives in one colour with the style; construction lines and rays run
/// across the canvas.
void paint_highlight(ImDrawList& draw, const CanvasTransform& view, const render::DisplayList& list, Rgba colour,
                     const HighlightStyle& style);
/// The same for the listed primitives only (indices past the list are skipped): strokes
/// cut to the view grown by 16 points on every side, dashed 6 on and 4 off when asked;
/// the washes of plain fills come last, in one mesh.
void paint_primitive_highlight(ImDrawList& draw, const CanvasTransform& view, const render::DisplayList& list,
                               std::span<const std::size_t> primitives, Rgba colour, float width, bool dashed);
/// The object under the pick box: its plain fills first and never dashed, so a hatch or
/// solid is washed over whatever the style; then its other primitives, masks included
/// (they are outlined), in the style.
void paint_pick_highlight(ImDrawList& draw, const CanvasTransform& view, const render::DisplayList& list, Rgba colour,
                          const HighlightStyle& style);

/// One line segment on screen.
struct ScreenSegment {
  ScreenPoint a, b;
  friend bool operator==(const ScreenSegment&, const ScreenSegment&) = default;
};

/// The dashes (`dash` on, `gap` off, in points) of the quadrilateral q0→q1→q2→q3→q0,
/// its edges cut to the screen rectangle grown by 16 points. Each edge's dashes start
/// at whole periods from its first corner, however much of it the cut leaves out, so
/// that they stand still while the view moves; an edge with a corner that is not a
/// finite point is left out.
std::vector<ScreenSegment> dashed_quad_outline(ScreenPoint screen_min, ScreenPoint screen_max,
                                               const std::array<ScreenPoint, 4>& q, float dash, float gap);

/// A dashed polyline on screen (`on` and `off` in points), its start lying `start`
/// points into the dash pattern.
void paint_dashed(ImDrawList& draw, const std::vector<ScreenPoint>& points, bool closed, Rgba colour, float width,
                  float on, float off, float start = 0);

}  // namespace quodra::ui
