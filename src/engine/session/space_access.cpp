// The store of the current space.
#include "engine/session/space_access.h"

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/extents/extents.h"

namespace quodra::engine {

const doc::EntityStore* current_space_store(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return nullptr;
  std::optional<std::string> space = current_space(session);
  if (!space) return &doc->drawing->model;
  return doc::space_entities(*doc->drawing, *space);
}

geom::Extents shown_extents(const doc::Drawing& d, const doc::EntityStore& store) {
  return doc::store_extents(d, store);
}

geom::Extents shown_extents(const DocumentSlot& slot, const doc::EntityStore& store) {
  if (!slot.drawing) return {};
  // weak_ptr's lock() is null once the old drawing is gone, so a new drawing at the old
  // address never matches.
  if (auto& m = slot.shown_box; m && m->store == &store && m->drawing.lock() == slot.drawing) return m->box;
  geom::Extents box = shown_extents(*slot.drawing, store);
  slot.shown_box = DocumentSlot::ShownBox{slot.drawing, &store, box};
  return box;
}

}  // namespace quodra::engine
