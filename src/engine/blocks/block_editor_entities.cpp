/*
 * Walks the working model once and decides for each entity whether to reuse its stored record or
 * move the edited one back into block coordinates.
 */
#include "engine/blocks/block_editor_entities.h"

#include "doc/drawing.h"
#include "doc/entity/transform.h"

namespace quodra::engine {

doc::EntityStore block_entities_from_editor(const doc::EntityStore& stored, geom::Vec2 base_point,
                                            const doc::Drawing& working) {
  if (base_point.x == 0 && base_point.y == 0) return working.model;
  const geom::Affine2 to_block = geom::Affine2::translation(base_point.x, base_point.y);
  const geom::Affine2 to_editor = geom::Affine2::translation(-base_point.x, -base_point.y);
  doc::EntityStore out = doc::new_entity_store();
  working.model.for_each([&](const doc::Entity& edited) {
    if (const doc::SharedEntity* kept = doc::store_entity_by_handle(stored, edited.handle); kept && *kept) {
      doc::Entity shown = **kept;
      doc::transform_entity(shown.kind, to_editor);
      // The comparison is made in editor coordinates, where the same move gives the same rounding.
      // Moving the edited entity back instead could miss a match, since 0.1 - 10 + 10 is not
      // exactly 0.1.
      if (shown == edited) {
        doc::store_upsert_entity(out, *kept);
        return;
      }
    }
    doc::Entity back = edited;
    doc::transform_entity(back.kind, to_block);
    doc::store_upsert_entity(out, std::move(back));
  });
  return out;
}

}  // namespace quodra::engine
