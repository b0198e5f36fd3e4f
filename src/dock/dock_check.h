// The soundness check of a dock model: small enough to walk, each panel once, every
// index in range, every length usable, column docks only where the layout can place
// them. Models come from files, remote control and drags, so every change checks the
// model before and after it.
#pragma once

#include <unordered_set>

#include "dock/dock_model.h"

namespace quodra::dock {

/// DockError::None when sound; otherwise the first problem met in walk order.
DockError validate_dock_model(const DockModel& model);

/// The rules of one tab group or stack, recording the panels seen.
DockError check_dock_leaf(const DockNode& leaf, std::unordered_set<Panel>& seen);

// Value rules shared by the checks and the changes.
bool valid_rect(const DockRect& r);
bool valid_split_size(const SplitSize& s);
/// Finite, 0 (either sign) to 1,000,000.
bool valid_height(float h);
/// Finite, above 0, at most 1,000,000.
bool valid_width(float w);
bool valid_monitor(const Monitor& m);
bool valid_monitor_size(const MonitorSize& s);

}  // namespace quodra::dock
