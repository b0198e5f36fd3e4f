// Where the cursor effectively is: the raw cursor point after the session's drafting
// aids have acted on it (point modifiers, object snap, object snap and polar tracking,
// grid snap, ortho), with what the canvas draws for it.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/snap/snap_points.h"
#include "engine/snap/tracking.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// What the canvas knows about the cursor besides its position.
struct CursorContext {
  std::optional<geom::Vec2> base;  ///< the rubber band's start of the current input
  double aperture = 0;             ///< object snap reach in drawing units
  double track_size = 0;           ///< reach of tracking paths in drawing units
  double time = 0;                 ///< seconds; how long a snap rests under the cursor
  bool no_ortho = false;
  bool acquire = false;            ///< the acquire key is held
};

struct ResolvedCursor {
  SnapResult snap;                          ///< where None: nothing snapped
  std::optional<TrackingResult> alignment;  ///< the tracking paths the point lies on
  geom::Vec2 point;
  bool acquiring = false;  ///< a tracking point is about to be acquired: keep painting
};

/// The point a click at the cursor would give. Non-finite cursors and sessions without
/// a drawing give the cursor back unchanged.
ResolvedCursor resolve_cursor_point(Session& session, geom::Vec2 cursor, const CursorContext& context);

/// What the innermost point modifier (snap overrides skipped) does to a point: holds it
/// to the axis of a stored tracking point (the larger difference wins) or projects it
/// onto an angle override's line.
struct PointConstraint {
  enum class Type : std::uint8_t { None, Ortho, Line } type = Type::None;
  geom::Vec2 point, dir;
  geom::Vec2 apply(geom::Vec2 p) const;
};
PointConstraint point_modifier_constraint(const Session& session);
/// The modes of a one-shot object snap on top of the point modifiers, if one is there.
std::optional<std::uint32_t> snap_override_modes(const Session& session);

/// Rounds to the snap grid of spacing `unit` turned by `angle` about `base`; a spacing
/// not above 1e-12 leaves that axis alone and a non-finite result keeps the point.
geom::Vec2 grid_snap_point(geom::Vec2 p, geom::Vec2 base, double angle, geom::Vec2 unit);

}  // namespace quodra::engine
