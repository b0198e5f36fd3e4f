#include "engine/grips/entity_grips.h"

#include "doc/drawing_lookup.h"
#include "doc/entity/grips.h"
#include "engine/session/session.h"

namespace quodra::engine {

std::expected<std::vector<geom::Vec2>, CommandError> current_entity_grip_points(const Session& session,
                                                                                 doc::Handle handle) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::SharedEntity* e = doc::entity_by_handle(*doc->drawing, handle);
  if (!e || !*e) return std::unexpected(CommandError::message("no such object"));
  return doc::entity_grip_points((*e)->kind);
}

}  // namespace quodra::engine
