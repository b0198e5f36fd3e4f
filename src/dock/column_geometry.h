// The geometry of the column docks at the sides of the main area, apart from the toolkit
// that draws them: how wide each column is drawn, where its bar, collapse button and
// drag area lie, which changes a resize handle of a column or of the divider between two
// groups asks for, and how an iconic column lays out its icons and grips. All of it is
// pure arithmetic over a borrowed column; the renderer paints and senses what it gives.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "dock/column_heights.h"
#include "dock/dock_model.h"
#include "dock/dock_style.h"
#include "dock/handle_geometry.h"
#include "dock/panel_host.h"
#include "dock/screen_rect.h"

namespace quodra::dock {

/// Whether a column dock of that side grows from the right edge to the left.
inline bool columns_flipped(ColumnSide side, bool mirrored) { return (side == ColumnSide::End) != mirrored; }
/// A column is shown when its first group has a panel; that panel names the column.
std::optional<Panel> column_key_panel(const DockColumn& column);

struct ColumnWidthLimits {
  float min_width = 0, max_width = 0;
};
struct ColumnWidthRequest {
  float desired = 0;
  bool flexible = false;  ///< expanded columns give way when the area is too narrow
  float min_width = 1;
};

/// Flexible widths shrink in proportion, never below their minimums, while the widths
/// add up to more than `available`; no width grows.
std::vector<float> fit_column_widths(std::span<const ColumnWidthRequest> requests, float available);

struct ColumnSlot {
  std::size_t index = 0;  ///< the column's position in the dock
  float width = 0;        ///< as drawn
  ScreenRect rect;
};

struct ColumnPlacement {
  std::vector<ColumnWidthLimits> limits;    ///< one per column
  std::vector<ColumnWidthRequest> requests; ///< one per column
  std::vector<float> widths;                ///< fitted, one per column
  std::vector<ColumnSlot> slots;            ///< one per shown column
  bool all_fit = true;
  float total_width = 0;
};

/// The width an iconic column asks for: its own, else the smallest, kept in range.
float iconic_column_width(const DockStyle& style, const DockColumn& column);
ColumnPlacement place_columns(const DockStyle& style, const PanelHost& host, ColumnSide side, bool mirrored,
                              const std::vector<DockColumn>& columns, const ScreenRect& area);

struct ColumnBar {
  ScreenRect bar, body;
  ScreenRect collapse;  ///< at the bar's end towards the window edge's opposite
  ScreenRect drag;      ///< the rest of the bar; may be empty
};
ColumnBar column_bar(const DockStyle& style, const ScreenRect& column, bool flip);
/// "»" or "«": an expanded column points towards the window edge, an iconic one away.
const char* collapse_glyph(bool flip, bool iconic);

/// The range a column's resize handle may move the drawn width in.
HandleRange column_resize_range(const ColumnPlacement& placement, std::size_t slot, float max_total_width);
/// What a drag of the slot's resize handle by `delta` points asks for: the column's new
/// width, then, when the area squeezed the columns, every other expanded column's drawn
/// width so that it keeps it. Empty when nothing would change.
std::vector<DockChange> column_resize_changes(const ColumnPlacement& placement, const std::vector<DockColumn>& columns,
                                              std::size_t slot, float max_total_width, float delta, bool flip);

// ---- Groups of an expanded column ----

/// A group's smallest height: its tallest panel minimum, at least the style's smallest
/// panel extent, plus the tab bar.
float group_min_height(const DockStyle& style, const PanelHost& host, const DockGroup& group);
/// What a group's panels ask for together, its tab bar included: none when none asks.
std::optional<GroupHeightLimits> group_height_hint(const DockStyle& style, const PanelHost& host, const DockGroup& group);
/// The groups' heights in the column body (minimised groups keep their tab bar).
std::vector<float> column_group_heights(const DockStyle& style, const PanelHost& host, const DockColumn& column,
                                        float body_height);

struct DividerEntry {
  float height = 0, min_height = 0, max_height = MAX_EXTENT;
};
/// The heights after the divider below entry k moved by delta: what one side gives,
/// nearest first, the entry on the other side of the divider takes.
std::vector<float> spread_divider_drag(std::span<const DividerEntry> entries, std::size_t k, float delta);
/// The range the divider below the k-th open group may move its height in.
HandleRange group_divider_range(std::span<const DividerEntry> entries, std::size_t k);
/// The same for the groups of a column as drawn (`heights`), k counting the groups that
/// are not minimised.
HandleRange group_divider_range(const DockStyle& style, const PanelHost& host, const DockColumn& column,
                                std::span<const float> heights, std::size_t k);
/// The ResizeGroup changes of a drag of the divider below the k-th group that is not
/// minimised, by delta points; `heights` are the groups' heights as drawn.
std::vector<DockChange> group_divider_changes(const DockStyle& style, const PanelHost& host, const DockColumn& column,
                                              std::span<const float> heights, std::size_t k, float delta);

// ---- Iconic columns ----

inline float icon_size(const DockStyle& s) { return s.metrics[6]; }
inline float icon_title_width(const DockStyle& s) { return s.metrics[7]; }
inline float icon_slot_height(const DockStyle& s) { return icon_size(s) + 10.0f; }

struct IconSlot {
  Panel panel{};
  ScreenRect slot, icon;
};
struct IconGroup {
  std::size_t group = 0;  ///< its index in the column
  ScreenRect grip;        ///< the gap above the group and the top of its first slot
  float icons_top = 0, icons_bottom = 0;
  std::vector<IconSlot> icons;
  std::optional<float> separator_y;  ///< the line drawn above a group after the first
};

/// The height of all icons with the gaps between groups.
float icon_column_height(const DockStyle& style, const DockColumn& column);
std::vector<IconGroup> layout_icon_column(const DockStyle& style, const DockColumn& column, const ScreenRect& content);
/// The panel whose icon slot holds the point.
std::optional<Panel> icon_at(std::span<const IconGroup> groups, ScreenPoint point);
/// The size a group gets as a flyout or when it leaves an iconic column.
ScreenPoint icon_group_size(const DockStyle& style, const DockColumn& column, const DockGroup& group);
/// Where a flyout of that size opens beside the column: on the side away from the window
/// edge, level with the icons it belongs to, kept inside `bounds`.
ScreenRect flyout_rect(const ScreenRect& anchor, const ScreenRect& column, ScreenPoint size, bool flip,
                       const ScreenRect& bounds);

}  // namespace quodra::dock
