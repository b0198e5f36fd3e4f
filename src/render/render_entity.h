// The one door through which an entity enters a display list.
#pragma once

#include <cstdint>
#include <optional>

#include "doc/entity/entity.h"
#include "render/render_context.h"

namespace quodra::render {

/// Draws the entity unless it is hidden, the request was stopped or the point budget
/// is spent; then fades it during in-place reference editing and, in plot output,
/// records its layer index for every primitive it produced.
void render_entity(RenderContext& ctx, const DrawState& ds, const doc::Entity& entity);

/// Position of the entity's effective layer in the layer table; 0xFFFFFFFF when none.
std::uint32_t entity_layer_index(const DrawState& ds, const doc::Common& common);

}  // namespace quodra::render
