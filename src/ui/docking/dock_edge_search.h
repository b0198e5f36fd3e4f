// The first question of every drop search of the dock frame: is the pointer over a
// floating window, which hides what lies beneath it, or in the band along the top or
// bottom of the main area, where a drop docks beside the whole area between the column
// docks? Answered from the model, the frame's drop regions and the area it lays out.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "dock/dock_scope.h"
#include "dock/edge_drops.h"
#include "ui/docking/dock_frame.h"

namespace quodra::ui {

/// What a drag carries: the tab's panel alone, its group, or its column.
dock::DockScope drag_scope(const TabDrag& drag);
/// The panels a drag carries: the tab's panel, or its whole group or column.
std::vector<dock::Panel> dragged_panels(const dock::DockModel& model, const TabDrag& drag);

dock::EdgeTarget frame_edge_target(const dock::DockModel& model, const dock::DockStyle& style,
                                   const dock::PanelHost& host, bool locked, const dock::ScreenRect& area,
                                   const std::vector<dock::DropRegion>& regions, const TabDrag& drag,
                                   dock::ScreenPoint pointer);

/// The change an edge answer asks for, tried on a copy; none for a covered pointer or a
/// refused change.
std::optional<dock::DockChange> edge_drop_change(const dock::DockModel& model, const dock::EdgeTarget& target,
                                                 const TabDrag& drag, const dock::PanelHost& host, bool locked);

/// What a drop beside a group shows when it splits that group, plainly or with a size of
/// its own: where the dragged panels would land, laid out as the frame lays out the main
/// area and the floating windows' `bodies`; where that cannot be known, the thin `strip`
/// along the side. None for any other change, which shows the group or bar it goes into.
std::optional<DropPreview> side_drop_preview(const dock::DockModel& model, const dock::DockChange& change,
                                             std::span<const dock::Panel> dragged, const dock::ScreenRect& area,
                                             const dock::WindowBodies& bodies, const dock::DockStyle& style,
                                             const dock::PanelHost& host, bool locked, const dock::ScreenRect& strip);

/// A drop on a thin strip along the left or right edge of the main area, on a side that
/// has no column dock, starts a new dock there: without it a side whose last column was
/// dragged away could never take a column again.
struct NewDockDrop {
  dock::DockChange change;
  dock::ScreenRect preview;  ///< the thin strip shown along the edge
  bool no_op = false;        ///< the drop would leave the layout as it is
};
inline constexpr float kNewDockHitWidth = 28.0f;
inline constexpr float kNewDockPreviewWidth = 4.0f;

/// None when the pointer is on no such strip, is over a floating window, or the change
/// would be refused.
std::optional<NewDockDrop> new_dock_drop(const dock::DockModel& model, const dock::ScreenRect& area,
                                         const TabDrag& drag, dock::ScreenPoint pointer, const dock::PanelHost& host,
                                         bool locked);

}  // namespace quodra::ui
