// The text background a dimension style asks for, for dimensions drawn through the
// block that holds their finished picture: the boxes behind the block's texts that
// its own solids do not already mask.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "doc/block_definition.h"
#include "doc/dim_style.h"
#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "geom/types.h"
#include "render/dim/dim_graphics.h"

namespace quodra::render {

using TextQuad = std::array<geom::Vec2, 4>;

/// Below this nesting depth a dimension is drawn through its block; deeper, from its
/// definition points.
inline constexpr std::uint64_t kMaxDimensionBlockDepth = 16;

/// The frame of a TEXT or MTEXT turned with it and widened by the margin, corners
/// counter-clockwise from the lower left; none for a blank text or another kind.
std::optional<TextQuad> text_box_quad(const doc::Drawing& drawing, const doc::EntityKind& kind, double margin);

/// The boxes to fill behind the texts of a dimension's block, in block order: at most
/// the first 64 texts, leaving out each text whose box the block's solids (the first
/// 256) already cover.
std::vector<TextQuad> dimension_text_backgrounds(const doc::Drawing& drawing, const doc::BlockDefinition& block,
                                                 double margin);

/// Whether a block entity is the dimension's text or a line the dimension draws over
/// its text (the same segment, the same direction): the text background goes in just
/// before the first of them.
bool is_dimension_text_or_line(const doc::EntityKind& kind, const DimGraphics& graphics);

/// The overall dimension scale: the style's when positive and finite, else DIMSCALE
/// when positive, else 1.
double effective_dimscale(const doc::Drawing& drawing, const doc::DimStyle& style);

}  // namespace quodra::render
