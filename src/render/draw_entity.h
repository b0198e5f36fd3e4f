// The per-entity dispatcher: one entity of any kind to display primitives.
#pragma once

#include <optional>
#include <vector>

#include "doc/entity/entity.h"
#include "render/render_context.h"

namespace quodra::render {

/// A block reference nested this deep is left out (and counted in the list's
/// `left_out`), with all its block holds.
inline constexpr std::uint64_t kMaxBlockDepth = 16;
/// Block instances and their inner entities drawn into one render at most.
inline constexpr std::uint64_t kMaxBlockInstances = 2000000;

/// Emits the primitives of one entity through the context's emitters.
void draw_entity(RenderContext& ctx, const DrawState& ds, const doc::Entity& entity);

/// Only the attributes of a block reference, as `draw_entity` draws them after its
/// block's contents: for outputs that draw the contents as an instance of kept geometry.
void draw_reference_attributes(RenderContext& ctx, const DrawState& ds, const doc::Entity& reference);

/// How an annotative entity shows at the top level: at a factor (1 when it is not
/// annotative here), or not at all (none) when it lacks the current scale and
/// ANNOALLVISIBLE is 0.
std::optional<double> annotation_factor(const DrawState& ds, const doc::Entity& entity);

/// The chord tolerance of curves under the draw state's transform.
double local_tolerance(const RenderContext& ctx, const DrawState& ds);

}  // namespace quodra::render
