// Drawing one hatch: as a solid or gradient fill, or as pattern lines over an optional
// background, with the per-request cache of block content and the density test.
#pragma once

#include <vector>

#include "doc/entity/entity.h"
#include "render/render_context.h"

namespace quodra::render {

/// At most this many prepared variants of one stored hatch are cached per request.
inline constexpr std::size_t kMaxHatchVariants = 4;

/// True when the pattern's lines, at half-pixel size `h` (entity units), would merge.
bool hatch_is_dense(const std::vector<doc::PatternLine>& lines, double scale, double h);

/// Appends the hatch's primitives: `color` and `width` are the entity's resolved look,
/// `tolerance` the chord tolerance in hatch units.
void draw_hatch(RenderContext& ctx, const DrawState& ds, const doc::Entity& entity, const doc::Hatch& hatch,
                PackedColor color, float width, double tolerance);

}  // namespace quodra::render
