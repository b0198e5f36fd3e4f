// Entity edits of the current space.
#include "engine/entities/current_space_edits.h"

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/shared_drawing_edits.h"
#include "engine/session/current_properties.h"
#include "engine/session/session.h"

namespace quodra::engine {

std::expected<doc::Handle, CommandError> add_entity_to_current_space(Session& session, doc::EntityKind geometry) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::expected<doc::Common, CommandError> common = new_entity_properties(session, geometry);
  if (!common) return std::unexpected(common.error());
  std::optional<std::string> layout = current_space(session);
  doc::Space space = layout ? doc::Space::paper(*layout) : doc::Space::model();
  std::expected<doc::Handle, doc::DocError> h =
      doc::add_entity_to_space(slot->drawing, space, std::move(*common), std::move(geometry));
  if (!h) return std::unexpected(command_error_from_display(h.error()));
  return *h;
}

std::expected<void, CommandError> set_current_entity_geometry(Session& session, doc::Handle handle,
                                                              doc::EntityKind geometry) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (auto r = doc::active_doc_set_entity_geometry(slot->drawing, handle, std::move(geometry)); !r)
    return std::unexpected(command_error_from_display(r.error()));
  return {};
}

std::expected<bool, CommandError> remove_current_entity(Session& session, doc::Handle handle) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (!doc::entity_by_handle(*slot->drawing, handle)) return false;
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  return doc::remove_entity_by_handle(d, handle) != nullptr;
}

}  // namespace quodra::engine
