// Per-entity pick boxes of a block definition: for every entity a box in the block's
// own coordinates that surely holds what is drawn for it, so that picking, window
// selection and view culling through block references can pass over whole references
// and most entities of large blocks without drawing them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "doc/drawing.h"
#include "geom/types.h"
#include "render/near/near_context.h"

namespace quodra::render {

/// One box per entity of the definition in its entity order (the empty box for an
/// entity that cannot be bounded), their union, and whether any box is empty. A result
/// covers the current definition only when `boxes` has one box per entity.
struct BlockNearGeometry {
  std::vector<geom::Extents> boxes;
  geom::Extents extents;
  bool incomplete = false;
};

/// The boxes of a block definition whose content lies at the nesting depth (content of
/// a reference placed in a space is at depth 1); cached in the context for the blocks
/// it knows.
std::shared_ptr<const BlockNearGeometry> block_geometry_cached(NearContext& context, const doc::Drawing& drawing,
                                                               const doc::BlockDefinition& definition,
                                                               std::uint64_t depth);

/// A query window taken into the coordinates of a block placed by the transform,
/// padded against rounding; none for an unusable window or a flat transform.
std::optional<geom::Extents> window_in_block_space(const geom::Extents& window, const geom::Affine2& transform);

/// True only when both boxes are usable and do not meet; touching boxes meet.
bool boxes_disjoint(const geom::Extents& a, const geom::Extents& b);

/// Whether a block reference surely draws nothing inside the window: its extents,
/// grown by its text margin and point markers, miss it, and everything in its block
/// could be bounded.
bool insert_outside_window(NearContext& context, const doc::Drawing& drawing, const doc::Entity& entity,
                           const geom::Extents& window);

}  // namespace quodra::render
