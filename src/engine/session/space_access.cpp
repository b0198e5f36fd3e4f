// The store of the current space.
#include "engine/session/space_access.h"

#include <cmath>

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
  geom::Extents box;
  store.for_each([&](const doc::Entity& e) {
    if (!e.common.visible || d.hidden_handles.contains(e.handle.value)) return;
    if (const doc::Layer* layer = doc::layer_by_name(d, e.common.layer); layer && (!layer->on || layer->frozen)) return;
    geom::Extents b = render::entity_extents(d, e);
    if (b.is_empty() || !std::isfinite(b.min.x) || !std::isfinite(b.min.y) || !std::isfinite(b.max.x) ||
        !std::isfinite(b.max.y))
      return;
    box = geom::extents_union(box, b);
  });
  return box;
}

}  // namespace quodra::engine
