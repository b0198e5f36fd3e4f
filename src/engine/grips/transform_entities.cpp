// Transforming objects in place or as copies.
#include "engine/grips/transform_entities.h"

#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/entity/transform.h"
#include "engine/helpers/arg_helpers.h"
#include "engine/session/session.h"

namespace quodra::engine {

const doc::SharedEntity* stored_entity_in_spaces(const doc::Drawing& d, doc::Handle h) {
  if (const doc::SharedEntity* e = doc::store_entity_by_handle(d.model, h)) return e;
  for (const doc::DrawingLayout& l : d.layouts)
    if (const doc::SharedEntity* e = doc::store_entity_by_handle(l.entities, h)) return e;
  return nullptr;
}

std::optional<doc::Handle> add_entity_copy(doc::Drawing& d, const doc::Entity& source, doc::EntityKind geometry) {
  std::optional<doc::Space> space = doc::space_of_entity(d, source.handle);
  if (!space) return std::nullopt;
  // The handle is taken only once the space is known to exist, so a failed copy
  // uses no handle.
  if (!doc::space_entities_mut(d, *space)) return std::nullopt;
  auto handle = doc::take_handle(d);
  if (!handle) return std::nullopt;
  doc::EntityStore* store = doc::space_entities_mut(d, *space);
  store->upsert(doc::Entity{*handle, source.common, std::move(geometry)});
  return *handle;
}

std::expected<std::vector<doc::Handle>, CommandError> copy_entities_transformed(Session& session,
                                                                               const std::vector<doc::Handle>& handles,
                                                                               const geom::Affine2& transform,
                                                                               bool copy) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<doc::Handle> out;
  DrawingPtr working = doc->drawing;
  doc::Drawing* d = nullptr;
  for (doc::Handle h : handles) {
    const doc::SharedEntity* found = stored_entity_in_spaces(*working, h);
    if (!found || !*found) continue;
    if (!copy && entity_edit_locked(session, h)) continue;
    doc::Entity source = **found;
    if (!d) d = &doc::drawing_make_mut(working);
    if (copy) {
      doc::EntityKind g = source.kind;
      doc::transform_entity(g, transform);
      if (auto nh = add_entity_copy(*d, source, std::move(g))) out.push_back(*nh);
    } else {
      auto e = doc::entity_for_edit(*d, h);
      if (!e) continue;
      doc::transform_entity((*e)->kind, transform);
      out.push_back(h);
    }
  }
  if (d) doc->drawing = std::move(working);
  return out;
}

}  // namespace quodra::engine
