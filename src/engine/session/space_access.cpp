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

namespace {

geom::Extents kept_box(const DocumentSlot& slot, const doc::EntityStore& store, bool off_layers_count) {
  if (!slot.drawing) return {};
  // weak_ptr's lock() is null once the old drawing is gone, so a new drawing at the old
  // address never matches.
  if (auto& m = slot.shown_box;
      m && m->store == &store && m->off_layers_count == off_layers_count && m->drawing.lock() == slot.drawing)
    return m->box;
  geom::Extents box = off_layers_count ? shown_extents(*slot.drawing, store) : doc::store_shown_extents(*slot.drawing, store);
  slot.shown_box = DocumentSlot::ShownBox{slot.drawing, &store, off_layers_count, box};
  return box;
}

}  // namespace

geom::Extents shown_extents(const DocumentSlot& slot, const doc::EntityStore& store) {
  return kept_box(slot, store, true);
}

geom::Extents inquiry_extents(const DocumentSlot& slot, const doc::EntityStore& store) {
  return kept_box(slot, store, false);
}

}  // namespace quodra::engine
