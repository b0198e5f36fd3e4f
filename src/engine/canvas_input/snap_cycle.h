// Tab cycling among the object snaps near the cursor: the snap the running modes find
// first, then every single mode's snap by distance; each Tab press near the same place
// shows the next one, and moving away ends the cycle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/snap/snap_points.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;
struct Prompt;

/// A prompt that takes a point from the canvas: kind point, no object selection, and a
/// text not beginning with "Select" unless the prompt allows points there.
bool is_point_prompt(const Prompt& prompt);

/// The object snap modes in force at the cursor: a one-shot override's, else OSMODE,
/// with OSNAPHATCH; 0 when the set holds the suspend bit 16384 or is empty.
std::uint32_t cursor_snap_modes(const Session& session);

/// The candidates at the pointer (drawing units), duplicates of one mode within
/// aperture × 1e-6 left out. Empty without a drawing or without modes.
std::vector<SnapResult> snap_candidates(Session& session, geom::Vec2 pointer, double aperture);

/// The cycle the canvas keeps between frames.
struct SnapCycle {
  bool requested = false;  ///< Tab was pressed in this frame
  bool active = false;
  geom::Vec2 anchor;
  std::size_t index = 0;
};

/// Applies a pending Tab request and the current cycle: the candidate shown (its point
/// held by the innermost point modifier), or none when no cycle applies now.
std::optional<SnapResult> cycle_snap_candidates(Session& session, SnapCycle& cycle, geom::Vec2 pointer,
                                                double aperture);

}  // namespace quodra::engine
