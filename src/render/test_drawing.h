// Fixture drawings for the renderer's tests and benchmarks: one entity of every kind,
// and large mixed drawings.
#pragma once

#include <cstddef>

#include "doc/drawing.h"

namespace quodra::render {

/// A small drawing holding every entity kind, a block with a nested reference, a
/// linetype, a layout with a viewport, within the box (0, 0) to (100, 70).
doc::Drawing every_kind_drawing();
/// A paper layout "Sheet" with one 8 × 6 viewport at (5, 4) onto the model around
/// (50, 35), showing `view_height` of it; the viewport's handle.
doc::Handle add_sheet_viewport(doc::Drawing& d, double view_height);

/// `count` entities of mixed kinds (lines, arcs, circles, polylines, texts, block
/// references, solid hatches) laid out on a grid.
doc::Drawing mixed_drawing(std::size_t count);

/// `count` patterned hatches of dense line families.
doc::Drawing dense_hatch_drawing(std::size_t count);
/// `count` solid hatches in a grid, each a disc of radius 5 with a round hole: curved
/// boundaries whose fills have many edges.
doc::Drawing round_hatch_drawing(std::size_t count);

}  // namespace quodra::render
