// The arithmetic behind the docking library's handles and bars, apart from the toolkit
// that draws them: which rectangles a resize handle and a floating window's eight edge
// handles sense, how a drag, arrow keys and accessibility requests become one change,
// how a dragged edge moves within bounds and size limits, where a dock bar puts its
// title and buttons, and the tints of drop targets and previews.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "dock/dock_style.h"
#include "dock/handle_request.h"
#include "dock/screen_rect.h"

namespace quodra::dock {

// ---- Resize handle (splitters, stacks, groups, columns) ----

struct HandleRange {
  float value = 0, minimum = 0, maximum = 0;
};

/// An inert handle (none) senses nothing: a rect that is not finite or has no area, a
/// grab margin outside [0, 4096], a step that is not above 0, or a range whose minimum
/// is above its maximum. Otherwise the rect grown by the margin along the axis.
std::optional<ScreenRect> handle_sense_area(const ScreenRect& rect, float grab_margin, float step, bool vertical,
                                            const std::optional<HandleRange>& range);

/// The presses of the two arrow keys of the axis in this frame, made without Ctrl or
/// Command: each key moves the handle one step, however often it was pressed.
struct HandleKeys {
  bool toward_start = false;  ///< Up, or Left
  bool toward_end = false;    ///< Down, or Right
};

/// The signed change of one frame: pointer movement (divided by the layer's scale) plus
/// the keys, plus the accessibility requests (negated when `invert`); a set-value
/// request on a ranged handle replaces everything before it. Not finite counts as 0.
float handle_change(float pointer_delta, float layer_scale, HandleKeys keys, std::span<const HandleRequest> requests,
                    float step, const std::optional<HandleRange>& range, bool invert);

// ---- Floating window edge handles ----

struct EdgeHandle {
  std::string_view id_text;  ///< "resize", "resize-left", …
  ScreenRect rect;
  int dx = 0, dy = 0;  ///< -1 moves the left or top edge, +1 the right or bottom one
};

/// The eight handles in order: the grip corner, the edges and the other corners.
std::array<EdgeHandle, 8> edge_handles(const ScreenRect& window);

/// The smallest size at least (40, 38), lowered to the largest where that is smaller.
std::pair<ScreenPoint, ScreenPoint> effective_size_limits(ScreenPoint smallest, ScreenPoint largest);

struct ResizeAnchor {
  ScreenRect start;
  ScreenPoint grab;  ///< the pointer at the start less the grabbed edges
  int dx = 0, dy = 0;
};

std::optional<ResizeAnchor> start_resize(const ScreenRect& rect, ScreenPoint pointer, int dx, int dy);
/// The rectangle with the grabbed edges at the pointer: the opposite edges stay, the
/// moved ones stay inside the bounds and the size within the limits. None when any
/// input is unusable or the start rectangle is not inside the bounds.
std::optional<ScreenRect> resize_rect(const ResizeAnchor& anchor, ScreenPoint pointer, const ScreenRect& bounds,
                                      ScreenPoint smallest, ScreenPoint largest);

// ---- Dock bar ----

struct DockBarGeometry {
  ScreenRect title;
  std::optional<ScreenRect> menu;
  std::optional<ScreenRect> close;
  std::optional<ScreenRect> close_icon;
};

/// Close square at the end, the menu square before it, the title in what is left;
/// mirrored lays everything out right to left. An explicit close button and icon replace
/// the default square and cross (the icon is never mirrored).
DockBarGeometry dock_bar_geometry(const ScreenRect& bar, bool has_menu, bool has_close, bool mirrored,
                                  const std::optional<std::pair<ScreenRect, ScreenRect>>& explicit_close = {});

// ---- Paint and fit helpers ----

/// The fill of a drop target outline (when filled) and of a drop preview.
inline DockColor outline_fill(DockColor c) { return scale_color(c, 0.15f); }
inline DockColor tint_fill(DockColor c) { return scale_color(c, 0.08f); }

/// Keeps a floating window inside the area available to it, moving it no further than
/// needed and shrinking it only when it is larger than the area.
ScreenRect fit_rect_in_bounds(const ScreenRect& r, const ScreenRect& bounds);
/// Where a panel floated at the end of a tab drag lands: `size` at the pointer, held by the
/// point that was grabbed (`grab` from the group's corner, kept within the size's width and
/// the tab bar's height), then kept inside `bounds` as `fit_rect_in_bounds` does.
ScreenRect panel_float_rect(ScreenPoint size, ScreenPoint grab, ScreenPoint pointer, float tab_bar_height,
                            const ScreenRect& bounds);

/// The ghost of a group of `size` dragged from `origin` (its corner when the press came at
/// `press`): held under the pointer at the point it was grabbed, and inside the bounds.
ScreenRect drag_ghost_rect(ScreenPoint size, ScreenPoint origin, ScreenPoint press, ScreenPoint pointer,
                           const ScreenRect& bounds);

}  // namespace quodra::dock
