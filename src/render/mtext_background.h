// The background and frame of a multiline text: one quadrilateral per laid-out column,
// grown to the ink that lies in it and turned with the text.
#pragma once

#include <array>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "text/mtext_outlines.h"

namespace quodra::render {

using BackgroundQuad = std::array<geom::Vec2, 4>;

/// The quadrilaterals behind the text, counter-clockwise from the lower left before the
/// turn: each column's box widened by (scale − 1) × height (at most four heights) on
/// every side. `laid_out` is the text's layout; a turned text is laid out again upright,
/// since the boxes are taken along the text's own axes.
std::vector<BackgroundQuad> mtext_background_quads(const doc::Drawing& drawing, const doc::MText& mtext,
                                                   const text::MTextOutlines& laid_out);

/// Two triangles per quadrilateral, q0 q1 q2 and q0 q2 q3.
std::vector<geom::Vec2> quads_to_triangles(const std::vector<BackgroundQuad>& quads);

}  // namespace quodra::render
