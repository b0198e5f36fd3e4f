// The affine transform of entity geometry: one operation behind move, copy, rotate,
// scale, mirror, stretch, paste and block evaluation.
#pragma once

#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::doc {

/// Applies t to the geometry in place by each kind's own rule: defining points are
/// mapped exactly, lengths scaled by sqrt|det|, angles turned by the rotation of the
/// x axis and normalised into [0, 2π). Kinds that are not closed under the transform
/// (circles, ellipse ratios, text proportions) keep their shape. Stored z values stay.
/// Common properties and the handle are untouched. Never fails.
void transform_entity(EntityKind& kind, const geom::Affine2& t);

/// The multiline attribute with its text transformed as an MText entity would be.
MultilineAttrib transform_multiline_attrib(const MultilineAttrib& m, const geom::Affine2& t);

/// Block-to-drawing transform of a block reference, for a block with this base point.
geom::Affine2 insert_transform(const Insert& ref, Vec2 base_point);

}  // namespace quodra::doc
