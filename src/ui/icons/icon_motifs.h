// Pictures and marks that recur across the command icons, each drawn by one routine so
// that every icon showing it draws it alike. Grid units of the canvas throughout.
#pragma once

#include <initializer_list>

#include "ui/icons/icon_canvas.h"

namespace quodra::ui {

/// The page outline with folded corner at its fixed place.
void icon_document(const IconCanvas& c, Rgba colour);
/// A page outline with a 3-unit folded corner at any place and size.
void icon_sheet(const IconCanvas& c, float x, float y, float w, float h, Rgba colour);
/// An isometric cube 16·unit wide with its top-left corner of the box at (x, y).
void icon_block_cube(const IconCanvas& c, float x, float y, float unit, Rgba colour);
void icon_eye(const IconCanvas& c, float cx, float cy, float s, Rgba colour, bool struck);
void icon_dashed_rect(const IconCanvas& c, float x, float y, float w, float h, Rgba colour);
/// A dashed segment cut as the dashed rectangle's edges are.
void icon_dashed_segment(const IconCanvas& c, float x0, float y0, float x1, float y1, Rgba colour);
/// A dashed line from (x, y) to the fixed point (15, 9).
void icon_dashed_leader(const IconCanvas& c, float x, float y, Rgba colour);
void icon_link_badge(const IconCanvas& c, float x, float y, Rgba colour);
void icon_plus_badge(const IconCanvas& c, float x, float y, Rgba colour);
void icon_minus_badge(const IconCanvas& c, float x, float y, Rgba colour);
void icon_cross_badge(const IconCanvas& c, float x, float y, float arm, Rgba colour);
void icon_check_badge(const IconCanvas& c, float x, float y, Rgba colour);
void icon_pencil_badge(const IconCanvas& c, Rgba colour);
void icon_cursor_badge(const IconCanvas& c, Rgba colour);
void icon_refresh_badge(const IconCanvas& c, float x, float y, float radius, Rgba colour);
void icon_padlock(const IconCanvas& c, Rgba colour);
/// The style mark: a filled second-accent square in the lower right.
void icon_style_square(const IconCanvas& c);
void icon_sparkle(const IconCanvas& c, float cx, float cy, float radius, Rgba colour);
void icon_app_logo(const IconCanvas& c);

// Pieces several catalogue pictures are built on.
/// The outline layer symbol: a rhombus sheet over the open edge of a second one.
void icon_layer_pair(const IconCanvas& c);
/// Three stacked sheets, the top one in the accent colour.
void icon_layer_stack(const IconCanvas& c);
/// The small two-sheet stack in the lower left, filled with the paper colour.
void icon_small_layer_stack(const IconCanvas& c);
/// A rhombus sheet filled (as two triangles) and outlined.
void icon_filled_sheet(const IconCanvas& c, IconPoint left, IconPoint top, IconPoint right, IconPoint bottom,
                       Rgba fill, Rgba outline);
void icon_printer(const IconCanvas& c);
void icon_floppy(const IconCanvas& c);
void icon_folder(const IconCanvas& c);
/// A magnifier glass of radius 6 about (10, 10) with its handle to (end, end).
void icon_magnifier(const IconCanvas& c, float handle_end);
/// An arc with an arrowhead at its end, pointing along the way it turns.
void icon_arc_arrow(const IconCanvas& c, float cx, float cy, float r, float start, float end, Rgba colour);
/// Three strokes of the given length through the centre (one vertical, two at ±30 degrees
/// from the horizontal) with a chevron of the given width at both ends of each.
void icon_snowflake(const IconCanvas& c, float cx, float cy, float length, float chevron, Rgba colour);
/// A closed ellipse of 24 points with axis-aligned semi-axes.
void icon_ellipse(const IconCanvas& c, float cx, float cy, float a, float b, Rgba colour);
/// A horizontal accent dimension line with its two arrowheads pointing out.
void icon_dimension_line(const IconCanvas& c, float x0, float x1, float y);
/// A closed outline of an axis-aligned rectangle.
void icon_frame(const IconCanvas& c, float x0, float y0, float x1, float y1, Rgba colour);
/// The annotation triangle of the annotation-scale pictures.
void icon_annotation_triangle(const IconCanvas& c);
/// A ruler with its ticks.
void icon_ruler(const IconCanvas& c);
/// A window outline with its title bar line.
void icon_window(const IconCanvas& c);

/// The given points of an arc-method icon.
enum class ArcPoint { Start, Centre, End };
/// Mark 0 none, 1 angle, 2 length, 3 direction, 4 radius, 5 continue.
void draw_arc_method_icon(const IconCanvas& c, std::initializer_list<ArcPoint> given, int mark);

}  // namespace quodra::ui
