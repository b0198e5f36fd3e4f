// The store of the current space.
#include "engine/session/space_access.h"

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"

namespace quodra::engine {

const doc::EntityStore* current_space_store(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return nullptr;
  std::optional<std::string> space = current_space(session);
  if (!space) return &doc->drawing->model;
  return doc::space_entities(*doc->drawing, *space);
}

}  // namespace quodra::engine
