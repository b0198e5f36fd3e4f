// The flat description of one drawing object (handle, type, common properties, geometry,
// displayed bounds and a few measured values) that the properties call answers with and
// that quick select tests object properties against; and the summary of the current
// properties that new objects would take.
#pragma once

#include "base/json_value.h"
#include "doc/drawing.h"
#include "doc/entity/entity.h"

namespace quodra::engine {

/// Keys in byte order; numbers that are not finite are null. Without `with_bounds` the
/// displayed bounds (which lay out texts and blocks) are left out.
base::JsonValue entity_properties_json(const doc::Drawing& drawing, const doc::Entity& entity, bool with_bounds = true);

/// What a new object would take from the header: colour, layer, linetype, linetype
/// scale, lineweight, plot style, text style, dimension style and text height, with
/// "selection": "No selection".
base::JsonValue current_properties_summary(const doc::Drawing& drawing);

}  // namespace quodra::engine
