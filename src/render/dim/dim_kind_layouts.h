// Layouts of the dimension kinds beyond linear and aligned: angular, radius, diameter,
// jogged radius, ordinate and arc length. Each fills the record's lines, arrowheads,
// text and measurement and sets the text angle and position.
#pragma once

#include "render/dim/dim_graphics.h"

namespace quodra::render {

/// Two-line angular (lines p13→p14 and p15→defpt, arc through p16) and three-point
/// angular (vertex p15, ends p13 and p14, arc through defpt).
void layout_angular_dimension(const DimMetrics& m, DimGraphics& g, double& text_angle, geom::Vec2& text_position);
/// Radius (centre defpt, point p15) and diameter (opposite points defpt and p15).
void layout_radial_dimension(const DimMetrics& m, DimGraphics& g, double& text_angle, geom::Vec2& text_position);
/// Radius drawn from the shown centre of the `jogged` mark with a jog in its line.
void layout_jogged_radius_dimension(const DimMetrics& m, DimGraphics& g, double& text_angle,
                                    geom::Vec2& text_position);
/// Ordinate: datum defpt, feature p13, leader end p14; X-datum measures along x.
void layout_ordinate_dimension(const DimMetrics& m, DimGraphics& g, bool x_type, double& text_angle,
                               geom::Vec2& text_position);
/// Arc length: arc centre p15, ends p13 and p14, the dimension arc through defpt.
void layout_arc_length_dimension(const DimMetrics& m, DimGraphics& g, double& text_angle,
                                 geom::Vec2& text_position);

}  // namespace quodra::render
