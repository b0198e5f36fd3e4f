// Entity additions and geometry edits on a shared drawing.
#include "doc/shared_drawing_edits.h"

#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"

namespace quodra::doc {

std::expected<Handle, DocError> add_entity_to_space(SharedDrawing& drawing, const Space& space, Common common,
                                                    EntityKind geometry) {
  // Refuse before anything changes (or is copied) when no handle is left.
  if (drawing && drawing->handle_seed == UINT64_MAX) return std::unexpected(DocError::message_of(kHandlesExhausted));
  Drawing& d = drawing_make_mut(drawing);
  ensure_layer(d, common.layer);
  auto h = take_handle(d);
  if (!h) return std::unexpected(h.error());
  EntityStore* store = space_entities_mut(d, space);
  if (!store) return std::unexpected(DocError::message_of("no such space"));
  store_upsert_entity(*store, Entity{*h, std::move(common), std::move(geometry)});
  return *h;
}

std::expected<void, DocError> active_doc_set_entity_geometry(SharedDrawing& drawing, Handle h, EntityKind geometry) {
  Drawing& d = drawing_make_mut(drawing);
  return set_entity_geometry(d, h, std::move(geometry));
}

}  // namespace quodra::doc
