// Giving an entity of model space or a layout new properties or a new geometry in
// place: its handle and its place in draw order stay, and older snapshots of the
// drawing keep the old record (copy on write). Block contents are not searched.
#pragma once

#include <expected>

#include "doc/drawing.h"

namespace quodra::engine {

/// The entity takes the properties; geometry and handle stay. "no such entity
/// Handle(n)" (n in decimal) when no space holds the handle.
std::expected<void, doc::DocError> replace_entity_common(doc::Drawing& drawing, doc::Handle handle, doc::Common common);

/// The entity becomes a multiline with the geometry; properties and handle stay.
std::expected<void, doc::DocError> replace_geometry_with_mline(doc::Drawing& drawing, doc::Handle handle,
                                                               doc::MLine mline);

}  // namespace quodra::engine
