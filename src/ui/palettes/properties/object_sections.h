// The sections of the properties palette below General for a selection (declared with
// the selection body): the described groups, the one object's Geometry, a dynamic
// block's Custom rows, the viewports' Misc and the attribute definitions' Text and Misc,
// drawn from the rows of object_rows.h with the palette's row widgets.
#pragma once

#include <optional>

#include "doc/dynamic/dynamic_blocks.h"
#include "ui/palettes/properties/object_rows.h"
#include "ui/palettes/properties/selection_body.h"

namespace quodra::ui {

/// The custom properties of a dynamic block reference in the current drawing, worked out
/// again only when the document changed or another reference is asked for.
std::optional<doc::DynamicBlockProperties> dynamic_block_custom_values(const engine::DocumentSlot& document,
                                                                       doc::Handle reference);

}  // namespace quodra::ui
