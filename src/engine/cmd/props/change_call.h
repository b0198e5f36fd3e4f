// CHANGE by call: the change point (the nearer end of lines; a circle, text,
// attribute definition or block reference when it is the one object) and the
// elevation of objects whose points share one z.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// The one z of an object's points: the value, or none with `differing` set when they
/// disagree, or none for kinds without an elevation.
struct CommonZ {
  std::optional<double> z;
  bool differing = false;
};
CommonZ common_elevation(const doc::EntityKind& kind);

/// Gives every point of the object the z (texts and block references move their other
/// points and attributes by the same step; hatches stop following their boundaries).
void set_elevation_z(doc::EntityKind& kind, double z);

struct ElevationChange {
  std::vector<doc::Handle> changed;
  std::uint64_t differing = 0;
  std::uint64_t detached_hatches = 0;
};
/// Sets the elevation of the listed objects whose points share one z.
std::expected<ElevationChange, CommandError> change_elevation(Session& session, const std::vector<doc::Handle>& handles,
                                                              double z);
/// change_elevation with its counts said on the command line.
std::expected<void, CommandError> change_elevation_reported(Session& session, const std::vector<doc::Handle>& handles,
                                                            double z);

/// Moves the line's end nearer the point (the start on a tie) onto it, or with ortho
/// onto the ortho point from the other end.
std::expected<void, CommandError> change_line_point(Session& session, doc::Handle line, geom::Vec2 point, bool ortho);

/// Puts a circle through the point, or a text, attribute definition or block reference
/// at it. False for other kinds.
bool move_to_change_point(doc::Entity& entity, geom::Vec2 point);

/// {handles?, point?, elevation?} → {changed, ignored, differingZ, detachedHatches, locked}.
HandlerResult change_handler(Session& session, const Json& args);

}  // namespace quodra::engine
