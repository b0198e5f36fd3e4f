// Dock changes under a capability policy: before a change reaches the model, the panels
// it moves, floats or closes must allow it, and the panels it lands against must take
// tabs or splits. While the layout is locked nothing moves, floats or closes. The
// change itself then runs all or nothing (apply_dock_change).
#pragma once

#include <functional>

#include "dock/dock_changes.h"
#include "dock/panel_host.h"
#include "dock/workspace.h"

namespace quodra::dock {

/// NotAllowed when a panel the change touches lacks a capability it needs; a container
/// lookup that fails answers its own code first. Reads the model only.
DockError check_change_capabilities(const DockModel& model, const DockChange& change, const CapabilityPolicy& policy);

/// The capability check, then the change all or nothing. Gives the panels it closed.
std::expected<std::vector<Panel>, DockError> apply_checked_dock_change(DockModel& model, DockChange change,
                                                                        const CapabilityPolicy& policy);

/// A whole workspace: not newer than this version, both layouts sound, at most 4096
/// hidden panels, none of them also in the layout or hidden twice.
DockError check_dock_model(const Workspace& w);

/// The panels the given one could join as a tab: tabbable, not itself and not already in
/// its tab container, in layout order.
std::vector<Panel> join_candidates(const DockModel& model, Panel panel, const CapabilityPolicy& policy);

}  // namespace quodra::dock
