// In-place replacement of an entity's properties or geometry.
#include "engine/entities/entity_replace.h"

#include "doc/entity_edits.h"

namespace quodra::engine {

// Both replacements go through doc::edit_entity, which looks up the handle and reports a missing
// one; they differ only in the change they pass.
std::expected<void, doc::DocError> replace_entity_common(doc::Drawing& drawing, doc::Handle handle, doc::Common common) {
  return doc::edit_entity(drawing, handle, doc::set_entity_common(std::move(common)));
}

std::expected<void, doc::DocError> replace_geometry_with_mline(doc::Drawing& drawing, doc::Handle handle,
                                                               doc::MLine mline) {
  // Only `kind` is assigned, which leaves the handle and the common properties as they were.
  return doc::edit_entity(drawing, handle, [&](doc::Entity& e) { e.kind = std::move(mline); });
}

}  // namespace quodra::engine
