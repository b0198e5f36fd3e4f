// The dock workspace: the panel layout with the panels closed by the user and where they
// return to, a second saved layout and the lock. The default layout puts the tool sets in
// a column on the left, the canvas in the middle and layers over properties on the right.
#pragma once

#include "dock/dock_model.h"

namespace quodra::dock {

struct HiddenPanel {
  Panel panel = Panel::canvas;
  DockLocation location;
  friend bool operator==(const HiddenPanel&, const HiddenPanel&) = default;
};

/// Defaults are those of a saved workspace that names nothing: version 1, no layout.
struct Workspace {
  std::uint32_t version = 1;
  DockModel layout;
  std::vector<HiddenPanel> hidden;
  std::optional<DockModel> saved;
  bool locked = false;
  friend bool operator==(const Workspace&, const Workspace&) = default;
};

inline constexpr float DEFAULT_LEFT_COLUMN_WIDTH = 220.0f;
inline constexpr float DEFAULT_RIGHT_COLUMN_WIDTH = 300.0f;

/// Tool sets | canvas | layers over properties, in column docks 220 and 300 points wide.
DockModel default_dock_layout();
/// Version 2, the default layout, nothing hidden or saved, not locked.
Workspace default_workspace();

}  // namespace quodra::dock
