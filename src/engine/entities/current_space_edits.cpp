// Entity edits of the current space.
#include "engine/entities/current_space_edits.h"

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/session/current_properties.h"
#include "engine/session/session.h"

namespace quodra::engine {

// Fails before anything is changed when there is no drawing or the properties cannot be settled;
// the change itself is left to add_entity_to_space.
std::expected<doc::Handle, CommandError> add_entity_to_current_space(Session& session, doc::EntityKind geometry) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The properties are worked out from the geometry, so this has to come before the geometry is
  // moved away below.
  std::expected<doc::Common, CommandError> common = new_entity_properties(session, geometry);
  if (!common) return std::unexpected(common.error());
  std::optional<std::string> layout = current_space(session);
  // No layout name means that model space is current.
  doc::Space space = layout ? doc::Space::paper(*layout) : doc::Space::model();
  return add_entity_to_space(session, space, std::move(*common), std::move(geometry));
}

std::expected<doc::Handle, CommandError> add_entity_to_space(Session& session, const doc::Space& space,
                                                             doc::Common common, doc::EntityKind geometry) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // Refuse before anything changes (or is copied) when no handle is left.
  if (slot->drawing->handle_seed == UINT64_MAX) return std::unexpected(CommandError::message(doc::kHandlesExhausted));
  // Other holders of the shared drawing, such as undo snapshots, keep their version; the edits
  // below must go through this reference.
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  // Reads the layer name, so it must run before `common` is moved into the entity.
  doc::ensure_layer(d, common.layer);
  std::expected<doc::Handle, doc::DocError> h = doc::take_handle(d);
  if (!h) return std::unexpected(command_error_from_display(h.error()));
  // Looked up only after the layer and the handle are taken, which is why an unknown space leaves
  // both used.
  doc::EntityStore* store = doc::space_entities_mut(d, space);
  if (!store) return std::unexpected(CommandError::message("no such space"));
  doc::store_upsert_entity(*store, doc::Entity{*h, std::move(common), std::move(geometry)});
  return *h;
}

std::expected<void, CommandError> active_doc_set_entity_geometry(Session& session, doc::Handle handle,
                                                                 doc::EntityKind geometry) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // Done before the handle is looked up, so even a failing call may leave the session with its own
  // copy of a shared drawing.
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  if (auto r = doc::set_entity_geometry(d, handle, std::move(geometry)); !r)
    return std::unexpected(command_error_from_display(r.error()));
  return {};
}

std::expected<bool, CommandError> remove_current_entity(Session& session, doc::Handle handle) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The lookup reads the shared drawing, so a handle that is not there costs no copy and leaves
  // snapshots shared.
  if (!doc::entity_by_handle(*slot->drawing, handle)) return false;
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  return doc::remove_entity_by_handle(d, handle) != nullptr;
}

}  // namespace quodra::engine
