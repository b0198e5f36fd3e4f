// The store of the current space.
#include "engine/session/space_access.h"

#include <cmath>
#include <vector>

#include <tbb/parallel_for.h>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "render/entity_extents.h"

namespace quodra::engine {

const doc::EntityStore* current_space_store(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return nullptr;
  std::optional<std::string> space = current_space(session);
  if (!space) return &doc->drawing->model;
  return doc::space_entities(*doc->drawing, *space);
}

geom::Extents shown_extents(const doc::Drawing& d, const doc::EntityStore& store) {
  auto add_shown = [&](geom::Extents& box, const doc::Entity& e) {
    if (!e.common.visible || d.hidden_handles.contains(e.handle.value)) return;
    if (const doc::Layer* layer = doc::layer_by_name(d, e.common.layer); layer && (!layer->on || layer->frozen)) return;
    geom::Extents b = render::entity_extents(d, e);
    if (b.is_empty() || !std::isfinite(b.min.x) || !std::isfinite(b.min.y) || !std::isfinite(b.max.x) ||
        !std::isfinite(b.max.y))
      return;
    box = geom::extents_union(box, b);
  };
  // A chunk's box on each worker, joined in draw order: a drawing of a million entities
  // is measured on opening, and the same drawing always gives the same box.
  const std::vector<doc::SharedChunk>& chunks = store.chunks();
  std::vector<geom::Extents> boxes(chunks.size());
  tbb::parallel_for(std::size_t(0), chunks.size(), [&](std::size_t i) {
    for (const doc::SharedEntity& e : chunks[i]->entities) add_shown(boxes[i], *e);
  });
  geom::Extents box;
  for (const geom::Extents& b : boxes) box = geom::extents_union(box, b);
  return box;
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
