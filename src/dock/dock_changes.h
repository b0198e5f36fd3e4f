// Applying one DockChange. apply_dock_change is all-or-nothing: it works on a copy, checks
// the copy and keeps it only when sound, so a refused change leaves the model as it was.
// apply_change works in place and may leave a model half changed when it fails in the
// middle of a move; callers of it apply it to a copy themselves.
#pragma once

#include "dock/dock_helpers.h"

namespace quodra::dock {

/// The panels the change closes (taken before the change), or why it was refused.
/// The policy says where an Open without a place may go and which panels an edge
/// placement follows (the pinned ones); it does not refuse anything here.
std::expected<std::vector<Panel>, DockError> apply_dock_change(DockModel& model, DockChange dc,
                                                               const CapabilityPolicy& policy);

/// DockError::None on success. `main_area` marks the panels an edge placement follows.
DockError apply_change(DockModel& model, const DockChange& dc, const PanelTest& main_area);

}  // namespace quodra::dock
