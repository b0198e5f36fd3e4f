// A tolerance entity's feature control frame as the model lays it out, with its texts
// measured and drawn in the font of its dimension style's text style.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "doc/tolerance_frame.h"

namespace quodra::render {

/// The text style a frame's texts are measured and drawn in: its dimension style's,
/// with that text style's usable width factor and slant.
struct ToleranceTextStyle {
  std::string name = "Standard";
  double width_factor = 1.0;
  double oblique = 0.0;  // radians, for drawing the runs
};
ToleranceTextStyle tolerance_text_style(const doc::Drawing& drawing, const doc::Tolerance& tolerance);

/// The frame in drawing coordinates, sized by the entity's dimension style
/// (dim_text_metrics) and turned along its direction.
doc::FrameLayout tolerance_frame_layout(const doc::Drawing& drawing, const doc::Tolerance& tolerance);

/// The points a frame shape is stroked through: a polyline's own, a circle or arc as
/// chords within the tolerance (counter-clockwise), a triangle's three corners.
std::vector<geom::Vec2> frame_shape_points(const doc::FramePrimitive& shape, double tolerance);

/// A frame line or symbol piece as an entity geometry: a line, an open polyline, a
/// circle, an arc or a solid (a triangle); nothing for a line of fewer than two points.
std::optional<doc::EntityKind> tolerance_frame_piece(const doc::FramePrimitive& piece);

/// The texts of the frame as single-line texts, left on their baseline, showing each
/// run as it stands (percent signs kept).
std::vector<doc::Text> tolerance_frame_texts(const doc::FrameLayout& layout, const ToleranceTextStyle& style);

}  // namespace quodra::render
