// Layout of linear (rotated) and aligned dimensions: fitting text and arrowheads
// between the extension lines, placing the text, and the dimension line with its gap.
#pragma once

#include "render/dim/dim_graphics.h"

namespace quodra::render {

/// The state a linear layout shares with the drawing of its dimension line.
struct LinearLayout {
  geom::Vec2 p13, p14, d1, d2, u, v;
  geom::Vec2 text_position;
  double length = 0.0;
  double text_width = 0.0, text_height = 0.0;
  double arrow_room = 0.0;
  double text_angle = 0.0;
  double half_along = 0.0;
  int text_just = 0;
  bool has_text = false;
  bool no_room_arrows = false;
  bool arrows_inside = true;
  bool text_outside = false;
  bool text_in_line = false;
  bool text_moved = false;
  bool outside_arrows_drawn = false;
  bool user_text_pos = false;
  DimLineFrame frame;
};

/// Draws the dimension line a→b, leaving a gap around the text when it sits in the line
/// between the extension lines.
void draw_dim_line_with_gap(const LinearLayout& layout, const DimMetrics& m, DimGraphics& g, geom::Vec2 a,
                            geom::Vec2 b);

/// Fills the record's lines, fills, text and measurement for a Linear or Aligned
/// dimension and sets the text angle and position.
void layout_linear_dimension(const DimMetrics& m, DimGraphics& g, double& text_angle, geom::Vec2& text_position);

}  // namespace quodra::render
