// Handle look-ups in the current drawing.
#include "engine/selection/object_lookup.h"

#include <algorithm>

#include "doc/drawing_lookup.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Finds an entity of the session's current drawing by handle, in model space first and then in
// each layout, and either returns a copy of it or tells whether it is locked. A missing document
// or drawing gives an error from the first query and false from the second.
const doc::SharedEntity* find_in_spaces(const doc::Drawing& d, doc::Handle h) {
  if (const doc::SharedEntity* e = doc::store_entity_by_handle(d.model, h)) return e;
  for (const doc::DrawingLayout& l : d.layouts)
    if (const doc::SharedEntity* e = doc::store_entity_by_handle(l.entities, h)) return e;
  return nullptr;
}

}  // namespace

std::expected<doc::Entity, CommandError> require_current_entity(const Session& session, doc::Handle handle) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::SharedEntity* e = find_in_spaces(*doc->drawing, handle);
  if (!e || !*e) return std::unexpected(CommandError::message("no such object"));
  return **e;
}

// The layer is tested first, so being in the working set does not unlock an object on a locked
// layer. A handle found nowhere gives false, except during a reference edit, when any handle
// outside the working set counts as locked.
bool object_locked(const Session& session, doc::Handle handle) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return false;
  const doc::Drawing& d = *doc->drawing;
  if (const doc::SharedEntity* e = find_in_spaces(d, handle); e && *e)
    if (const doc::Layer* layer = doc::layer_by_name(d, (*e)->common.layer); layer && layer->locked) return true;
  if (!d.reference_edit) return false;
  const auto& set = d.reference_edit->working_set;
  return std::find(set.begin(), set.end(), handle) == set.end();
}

}  // namespace quodra::engine
