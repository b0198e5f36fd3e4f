// The first question of every drop search of the dock frame: is the pointer over a
// floating window, which hides what lies beneath it, or in the band along the top or
// bottom of the main area, where a drop docks beside the whole area between the column
// docks? Answered from the model, the frame's drop regions and the area it lays out.
#pragma once

#include <optional>
#include <vector>

#include "dock/edge_drops.h"
#include "ui/docking/dock_frame.h"

namespace quodra::ui {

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

}  // namespace quodra::ui
