// How far the text of a block reaches beyond its geometry. The extents the drawing
// model gives an entity come from estimated text boxes, while texts are drawn with
// their laid-out boxes; near tests that only grew a reference's extents by the pick
// aperture would miss text that sticks out. Measured once per block definition and
// nesting depth and kept in the near context.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "doc/drawing.h"
#include "doc/extents/extents.h"
#include "geom/types.h"
#include "render/near/near_context.h"

namespace quodra::render {

/// The reach of one text against one box: `box` is the text's own box, set only when
/// the entity has no extents of its own; `margin` how far the text reaches beyond the
/// extents along x or y (0 when it does not; may be +inf or NaN).
struct TextReach {
  geom::Extents box;
  double margin = 0.0;
};

/// One record per entity of a block definition, in its entity order, and the block's
/// overall margin: how far its text reaches beyond the union of its entities' extents.
struct BlockTextMargins {
  std::vector<TextReach> entries;
  double margin = 0.0;
};

using TextQuad = std::array<geom::Vec2, 4>;

/// Results for block definitions the near context does not know (a drawing other than
/// the one it was built for); owned by one operation.
using BlockMarginsTable =
    std::unordered_map<BlockDepthKey, std::shared_ptr<const BlockTextMargins>, BlockDepthKeyHash>;

/// The larger of two margins, a NaN in either winning.
double max_margin(double a, double b);

/// How far the furthest corner lies outside the box along one axis (never below 0);
/// 0 for corners that are not finite, +inf against an empty box.
double quad_overhang(const TextQuad& quad, const geom::Extents& box);

/// The reach of a text box against an entity's extents; against empty extents the
/// text's own box with margin 0.
TextReach text_reach(const TextQuad& quad, const geom::Extents& box);

/// The laid-out corners of a single-line or multiline text with the entity's
/// properties: a paper-oriented annotative text is measured unrotated.
std::optional<TextQuad> text_entity_box(const doc::Drawing& drawing, const doc::Entity& entity,
                                        const doc::EntityKind& text);
/// The same for the entity's own text as stored.
inline std::optional<TextQuad> text_entity_box(const doc::Drawing& drawing, const doc::Entity& entity) {
  return text_entity_box(drawing, entity, entity.kind);
}

/// The margin scaled by the reference's rotation and scales: √(sx² + sy²) × margin.
double scaled_by_reference(const doc::Insert& insert, double margin);

/// How far the reference's shown attributes reach beyond its extents (ATTMODE and
/// the attributes' layers honoured).
TextReach attribute_reach(const doc::Drawing& drawing, const doc::Insert& insert, const geom::Extents& extents);

/// The text margins of a block definition at a nesting depth: cached in the context
/// for the blocks it knows, in the per-call table for others.
std::shared_ptr<const BlockTextMargins> block_text_margins(const doc::Drawing& drawing,
                                                           const doc::BlockDefinition& definition,
                                                           std::uint64_t depth, doc::BlockExtentsCache& scratch,
                                                           NearContext& context, BlockMarginsTable& table);

/// The margin to add on every side of a block reference's extents so that what it
/// draws of text lies inside; 0 for other kinds; infinite or NaN when the reference
/// cannot be bounded by its extents.
double insert_extents_margin(NearContext& context, const doc::Drawing& drawing, const doc::Entity& entity,
                             const geom::Extents& extents);

}  // namespace quodra::render
