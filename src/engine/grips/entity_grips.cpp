/*
 * Looks up an entity of the current drawing by its handle and returns the grip points of its
 * geometry, passing a failed lookup's error on as it is.
 */
#include "engine/grips/entity_grips.h"

#include "doc/entity/grips.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"

namespace quodra::engine {

std::expected<std::vector<geom::Vec2>, CommandError> current_entity_grip_points(const Session& session,
                                                                                 doc::Handle handle) {
  auto e = require_current_entity(session, handle);
  if (!e) return std::unexpected(e.error());
  return doc::entity_grip_points(e->kind);
}

}  // namespace quodra::engine
