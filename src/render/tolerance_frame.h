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

/// The frame in drawing coordinates, sized by the entity's dimension style
/// (dim_text_metrics) and turned along its direction.
struct PlacedToleranceFrame {
  doc::ToleranceLayout layout;
  std::string text_style = "Standard";
  double width_factor = 1.0;  // the text style's, when it gives a usable one
  double oblique = 0.0;       // the text style's slant (radians), for drawing the runs
};
PlacedToleranceFrame place_tolerance_frame(const doc::Drawing& drawing, const doc::Tolerance& tolerance);

/// A frame line or symbol piece as an entity geometry: a line, an open polyline, a
/// circle, an arc or a solid (a triangle); nothing for a line of fewer than two points.
std::optional<doc::EntityKind> tolerance_frame_piece(const doc::FrameShape& piece);

/// The texts of the frame as single-line texts, left on their baseline, showing each
/// run as it stands (percent signs kept).
std::vector<doc::Text> tolerance_frame_texts(const PlacedToleranceFrame& frame);

}  // namespace quodra::render
