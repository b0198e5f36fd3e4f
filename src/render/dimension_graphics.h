// The graphics record of a dimension: its lines, arrow fills and text, in the
// dimension's own drawing coordinates.
#pragma once

#include <string>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::render {

struct DimensionGraphics {
  /// Polylines with their class: 0 dimension line, 1 extension line.
  std::vector<std::vector<geom::Vec2>> lines;
  std::vector<std::uint8_t> line_classes;
  /// Filled arrowheads as closed rings.
  std::vector<std::vector<geom::Vec2>> fills;
  std::string text;
  geom::Vec2 text_position;
  double text_rotation = 0.0;
  double text_height = 0.18;
};

/// Builds the record for linear and aligned dimensions, and the measured lines of the
/// other kinds (their definition points joined) so that no dimension draws nothing.
DimensionGraphics build_dimension_graphics(const doc::Drawing& drawing, const doc::Dimension& dim);

}  // namespace quodra::render
