// The shared icon motifs and badges.
#include "ui/icons/icon_motifs.h"

#include <algorithm>
#include <cmath>

namespace quodra::ui {
void icon_document(const IconCanvas& c, Rgba colour) {
  // The page corner is cut from (13, 2) to (17, 6), and the second stroke draws the fold between
  // those same two points by way of (13, 6), so the two paths have to be changed together.
  icon_polyline(c, {{4, 2}, {13, 2}, {17, 6}, {17, 21}, {4, 21}}, true, colour);
  icon_polyline(c, {{13, 2}, {13, 6}, {17, 6}}, false, colour);
}

// Draws the cut outline alone, without the fold lines icon_document adds. Both w and h need to be
// at least 3, or an edge beside the cut runs backwards.
void icon_sheet(const IconCanvas& c, float x, float y, float w, float h, Rgba colour) {
  icon_polyline(c, {{x, y}, {x + w - 3, y}, {x + w, y + 3}, {x + w, y + h}, {x, y + h}}, true, colour);
}

// Strokes the top rhombus, then the open path round the two lower faces, then the front edge
// between them. With u = 1 at (0, 0) the top face spans y 1 to 9 and the lowest point is at 16, so
// the picture starts one unit below y.
void icon_block_cube(const IconCanvas& c, float x, float y, float u, Rgba colour) {
  icon_polyline(c, {{x + 8 * u, y + u}, {x + 16 * u, y + 5 * u}, {x + 8 * u, y + 9 * u}, {x, y + 5 * u}}, true,
                colour);
  icon_polyline(c,
                {{x, y + 5 * u}, {x, y + 12 * u}, {x + 8 * u, y + 16 * u}, {x + 16 * u, y + 12 * u},
                 {x + 16 * u, y + 5 * u}},
                false, colour);
  icon_polyline(c, {{x + 8 * u, y + 9 * u}, {x + 8 * u, y + 16 * u}}, false, colour);
}

// The lids and pupil all scale from s: for s = 8 the lid height h is 3.6 and the pupil radius
// 1.98. The strike rises from lower left to upper right, one unit beyond h at both ends, and is
// painted last so that it crosses the pupil.
void icon_eye(const IconCanvas& c, float cx, float cy, float s, Rgba colour, bool struck) {
  const float h = 0.45f * s;
  icon_polyline(c, half_wave_points_up(cx, s, cy, h), false, colour);
  icon_polyline(c, half_wave_points_down(cx, s, cy, h), false, colour);
  icon_disc(c, cx, cy, 0.55f * h, colour);
  if (struck) icon_segment(c, cx - s, cy + h + 1, cx + s, cy - h - 1, c.accent2, c.stroke_width);
}

void icon_dashed_segment(const IconCanvas& c, float x0, float y0, float x1, float y1, Rgba colour) {
  const float len = std::hypot(x1 - x0, y1 - y0);
  // The line is cut into equal pieces of at least 3 units and the even ones are drawn. A length of
  // 10 gives 3 pieces and ends on a dash; 20 gives 6 and ends on a gap. The lower limit of 1 draws
  // a short line solid and keeps n from being zero in the divisions below; the upper limit of 16
  // lengthens the dashes instead of adding more.
  const int n = std::min(std::max(static_cast<int>(std::floor(len / 3)), 1), 16);
  for (int k = 0; k < n; k += 2) {
    const float t0 = static_cast<float>(k) / static_cast<float>(n);
    const float t1 = k + 1 == n ? 1.0f : static_cast<float>(k + 1) / static_cast<float>(n);
    icon_polyline(c, {{x0 + (x1 - x0) * t0, y0 + (y1 - y0) * t0}, {x0 + (x1 - x0) * t1, y0 + (y1 - y0) * t1}},
                  false, colour);
  }
}

// The edges run clockwise, each cut on its own, so every corner has a dash starting from it even
// where the edge before ends on a gap.
void icon_dashed_rect(const IconCanvas& c, float x, float y, float w, float h, Rgba colour) {
  icon_dashed_segment(c, x, y, x + w, y, colour);
  icon_dashed_segment(c, x + w, y, x + w, y + h, colour);
  icon_dashed_segment(c, x + w, y + h, x, y + h, colour);
  icon_dashed_segment(c, x, y + h, x, y, colour);
}

void icon_dashed_leader(const IconCanvas& c, float x, float y, Rgba colour) {
  icon_dashed_segment(c, x, y, 15, 9, colour);
}

void icon_link_badge(const IconCanvas& c, float x, float y, Rgba colour) {
  // The two rings are ellipses with semi-axes 4 and 2, turned to rise to the right. Their centres
  // lie about 7.07 apart along the long axis, less than the 8 that two half-lengths make, so the
  // rings overlap by about 0.9 and read as linked.
  for (const IconPoint centre : {IconPoint{x - 2.5f, y + 2.5f}, IconPoint{x + 2.5f, y - 2.5f}}) {
    IconPoint ring[20];
    for (int k = 0; k < 20; ++k) {
      const float a = 18.0f * static_cast<float>(k) * kIconDegree;
      const float p = 4 * std::cos(a), q = 2 * std::sin(a);
      ring[k] = {centre.x + p * 0.7071f - q * 0.7071f, centre.y - p * 0.7071f - q * 0.7071f};
    }
    icon_polyline(c, ring, true, colour);
  }
}

void icon_plus_badge(const IconCanvas& c, float x, float y, Rgba colour) {
  icon_segment(c, x - 3.5f, y, x + 3.5f, y, colour, c.stroke_width);
  icon_segment(c, x, y - 3.5f, x, y + 3.5f, colour, c.stroke_width);
}

void icon_minus_badge(const IconCanvas& c, float x, float y, Rgba colour) {
  icon_segment(c, x - 3.5f, y, x + 3.5f, y, colour, c.stroke_width);
}

void icon_cross_badge(const IconCanvas& c, float x, float y, float arm, Rgba colour) {
  icon_segment(c, x - arm, y - arm, x + arm, y + arm, colour, c.stroke_width);
  icon_segment(c, x + arm, y - arm, x - arm, y + arm, colour, c.stroke_width);
}

void icon_check_badge(const IconCanvas& c, float x, float y, Rgba colour) {
  icon_polyline(c, {{x - 3.5f, y}, {x - 1, y + 2.5f}, {x + 3.5f, y - 3}}, false, colour);
}

void icon_pencil_badge(const IconCanvas& c, Rgba colour) {
  // The width argument is not in grid units, as c.stroke_width is passed there directly, so the
  // 2.4 grid units are multiplied by icon_unit to keep the pencil's proportions at other sizes.
  icon_segment(c, 14, 22, 22, 14, colour, 2.4f * icon_unit(c.rect));
  icon_disc(c, 14, 22, 1, colour);
}

void icon_cursor_badge(const IconCanvas& c, Rgba colour) {
  icon_polyline(c, {{13, 12}, {13, 22}, {15.5f, 19.5f}, {17.5f, 23}, {19, 22.2f}, {17, 18.8f}, {20, 18.5f}}, true,
                colour);
}

void icon_refresh_badge(const IconCanvas& c, float x, float y, float radius, Rgba colour) {
  // The arc covers 270 degrees in 27 steps of 10, leaving a gap from -30 to 60 degrees. Angles
  // turn counter-clockwise on screen because the sine is subtracted from a y that grows downwards.
  icon_arc_n(c, x, y, radius, 60, 330, 27, colour, c.stroke_width);
  const float sx = x + radius * std::cos(60 * kIconDegree), sy = y - radius * std::sin(60 * kIconDegree);
  // The head sits at the arc's 60-degree start and points clockwise into the gap. Its offsets are
  // constants, so radius moves the head but does not resize it, and a different start angle would
  // need new offsets.
  icon_fill_triangle(c, {sx - 0.3f, sy}, {sx - 3.517f, sy - 0.781f}, {sx - 1.768f, sy - 2.967f}, colour);
}

void icon_padlock(const IconCanvas& c, Rgba colour) {
  icon_fill_rect(c, 6.5f, 10, 7, 5.5f, colour);
  // The shackle is a half circle whose centre lies on the body's top edge at y = 10, so both its
  // ends meet the body.
  icon_arc_n(c, 10, 10, 2.5f, 0, 180, 18, colour, c.stroke_width);
}

void icon_style_square(const IconCanvas& c) { icon_fill_rect(c, 15, 15, 7, 7, c.accent2); }

void icon_sparkle(const IconCanvas& c, float cx, float cy, float radius, Rgba colour) {
  const float i = 0.28f * radius;
  const IconPoint tips[4] = {{cx, cy - radius}, {cx + radius, cy}, {cx, cy + radius}, {cx - radius, cy}};
  const IconPoint inner[4] = {{cx - i, cy - i}, {cx + i, cy - i}, {cx + i, cy + i}, {cx - i, cy + i}};
  for (int k = 0; k < 4; ++k) {
    // inner[k] and inner[k + 1] flank tip k, and the modulo brings the left tip back to the
    // upper-left corner. The star is concave, so it is filled as four rays plus four triangles
    // that close the middle square.
    const IconPoint before = inner[k], after = inner[(k + 1) % 4];
    icon_fill_triangle(c, before, tips[k], after, colour);
    icon_fill_triangle(c, before, after, {cx, cy}, colour);
  }
}

void icon_app_logo(const IconCanvas& c) {
  // The logo's coordinates are on a 256-unit square and k brings them to the 24-unit grid. The
  // shapes are opaque layers, so their order matters: ground, sheet, tail, line, grips.
  constexpr float k = 24.0f / 256.0f;
  icon_fill_rect(c, 0, 0, 24, 24, icon_fixed(c, {0x1c, 0x55, 0x39, 255}));
  const Rgba sheet = icon_fixed(c, {0xf4, 0xf1, 0xea, 255});
  icon_fill_rect(c, 35 * k, 37.5f * k, 186 * k, 147 * k, sheet);
  // The tail's two upper points, at 182.5 and 175, lie inside the sheet, whose lower edge is at
  // 184.5, so no seam shows between the two.
  icon_fill_triangle(c, {135 * k, 182.5f * k}, {55.5f * k, 221 * k}, {59.5f * k, 175 * k}, sheet);
  icon_segment(c, 75 * k, 147.5f * k, 181 * k, 74.5f * k, icon_fixed(c, {0x14, 0x3f, 0x2b, 255}),
               24 * k * icon_unit(c.rect));
  const Rgba grip = icon_fixed(c, {0xf2, 0xa5, 0x1a, 255});
  const float half = 21.25f * k;
  // The grips are centred on the line's two ends and painted after it, hiding its cut ends.
  icon_fill_rect(c, 75 * k - half, 147.5f * k - half, 2 * half, 2 * half, grip);
  icon_fill_rect(c, 181 * k - half, 74.5f * k - half, 2 * half, 2 * half, grip);
}

void draw_arc_method_icon(const IconCanvas& c, std::initializer_list<ArcPoint> given, int mark) {
  // s and e are the ends of the arc drawn below: 12 + 9 cos 10° = 20.863 and 16 - 9 sin 10° =
  // 14.437, with e mirrored about x = 12. They must be recalculated if its centre, radius or
  // angles change.
  constexpr IconPoint s{20.863f, 14.437f}, e{3.137f, 14.437f}, centre{12, 16};
  icon_arc_n(c, 12, 16, 9, 10, 170, 16, c.accent, c.stroke_width);
  switch (mark) {
    case 1:
      icon_line(c, centre.x, centre.y, s.x, s.y);
      icon_line(c, centre.x, centre.y, e.x, e.y);
      icon_arc_n(c, 12, 16, 3.5f, 10, 170, 16, c.stroke, c.stroke_width);
      break;
    case 2:
      // The chord is cut into fifths and pieces 0, 2 and 4 are drawn, so a dash touches each end.
      // Both ends share one y, which is why only x is interpolated.
      for (int k = 0; k < 5; k += 2) {
        const float t0 = static_cast<float>(k) / 5, t1 = static_cast<float>(k + 1) / 5;
        icon_line(c, s.x + (e.x - s.x) * t0, s.y, s.x + (e.x - s.x) * t1, s.y);
      }
      break;
    case 3:
      icon_line(c, s.x, s.y, 19.4f, 7.2f);
      icon_fill_triangle(c, {19.1f, 5.6f}, {20.992f, 8.317f}, {18.233f, 8.795f}, c.stroke);
      break;
    case 4: icon_line(c, centre.x, centre.y, e.x, e.y); break;
    case 5: icon_line(c, 22, 21.5f, s.x, s.y); break;
    default: break;
  }
  bool first = true;
  // Dots come after the mark so they cover its line ends. The order of the list matters: its first
  // point gets the larger dot in the second accent, the others a smaller one in the stroke colour.
  // An empty list draws no dots.
  for (const ArcPoint p : given) {
    const IconPoint at = p == ArcPoint::Start ? s : p == ArcPoint::End ? e : centre;
    icon_disc(c, at.x, at.y, first ? 2.0f : 1.6f, first ? c.accent2 : c.stroke);
    first = false;
  }
}

}  // namespace quodra::ui

namespace quodra::ui {

void icon_layer_pair(const IconCanvas& c) {
  icon_polyline(c, {{2, 9}, {10, 5}, {18, 9}, {10, 13}}, true, c.stroke);
  // This is the upper sheet's lower edge moved down by 4.
  icon_polyline(c, {{2, 13}, {10, 17}, {18, 13}}, false, c.stroke);
}

void icon_layer_stack(const IconCanvas& c) {
  // The open edges are the top sheet's lower edge moved down by 8 and by 4. Nothing is filled, so
  // the hidden upper edges are left out rather than covered.
  icon_polyline(c, {{2, 16}, {12, 20}, {22, 16}}, false, c.stroke);
  icon_polyline(c, {{2, 12}, {12, 16}, {22, 12}}, false, c.stroke);
  icon_polyline(c, {{2, 8}, {12, 4}, {22, 8}, {12, 12}}, true, c.accent);
}

void icon_filled_sheet(const IconCanvas& c, IconPoint left, IconPoint top, IconPoint right, IconPoint bottom,
                       Rgba fill, Rgba outline) {
  // The split runs from left to right, so the corners must come in the order left, top, right,
  // bottom. The outline follows the fills to stay visible over them.
  icon_fill_triangle(c, left, top, right, fill);
  icon_fill_triangle(c, left, right, bottom, fill);
  icon_polyline(c, {left, top, right, bottom}, true, outline);
}

void icon_small_layer_stack(const IconCanvas& c) {
  // The lower sheet goes first: the upper one, 3.5 units higher, hides the overlap with its paper
  // fill.
  icon_filled_sheet(c, {1, 20}, {7.5f, 17}, {14, 20}, {7.5f, 23}, c.paper, c.stroke);
  icon_filled_sheet(c, {1, 16.5f}, {7.5f, 13.5f}, {14, 16.5f}, {7.5f, 19.5f}, c.paper, c.stroke);
}

void icon_printer(const IconCanvas& c) {
  icon_polyline(c, {{7, 9}, {7, 3}, {17, 3}, {17, 9}}, false, c.stroke);
  icon_polyline(c, {{3, 9}, {21, 9}, {21, 17}, {3, 17}}, true, c.stroke);
  icon_polyline(c, {{7, 14}, {17, 14}, {17, 21}, {7, 21}}, true, c.stroke);
}

void icon_floppy(const IconCanvas& c) {
  icon_polyline(c, {{4, 3}, {17, 3}, {20, 6}, {20, 20}, {4, 20}}, true, c.stroke);
  // The shutter and label paths are left open where they end on the body's outline, so that edge
  // is not stroked twice.
  icon_polyline(c, {{8, 3}, {8, 8}, {16, 8}, {16, 3}}, false, c.stroke);
  icon_polyline(c, {{7, 20}, {7, 13}, {17, 13}, {17, 20}}, false, c.stroke);
}

void icon_folder(const IconCanvas& c) {
  icon_polyline(c, {{3, 19}, {3, 5}, {9, 5}, {11, 7}, {19, 7}, {19, 10}}, false, c.stroke);
  icon_polyline(c, {{3, 19}, {6, 10}, {22, 10}, {19, 19}}, true, c.stroke);
}

void icon_magnifier(const IconCanvas& c, float handle_end) {
  // The rim crosses the diagonal at about 14.24, so the handle starting at 14.5 just meets it;
  // handle_end should be greater than that.
  icon_circle(c, 10, 10, 6, c.stroke);
  icon_line(c, 14.5f, 14.5f, handle_end, handle_end);
}

void icon_arc_arrow(const IconCanvas& c, float cx, float cy, float r, float start, float end, Rgba colour) {
  icon_arc(c, cx, cy, r, start, end, colour);
  const float a = end * kIconDegree;
  // The arrow follows the tangent at the end angle, reversed when the angle falls. From 0 to 90
  // degrees it is (-1, 0), pointing left at the top of the circle.
  const float turn = end >= start ? 1.0f : -1.0f;
  icon_arrowhead(c, cx + r * std::cos(a), cy - r * std::sin(a), -turn * std::sin(a), -turn * std::cos(a), colour);
}

void icon_snowflake(const IconCanvas& c, float cx, float cy, float length, float chevron, Rgba colour) {
  const float half = length / 2, arm = chevron / 2;
  for (const float deg : {90.0f, 30.0f, -30.0f}) {
    const float dx = std::cos(deg * kIconDegree), dy = -std::sin(deg * kIconDegree);
    icon_segment(c, cx - dx * half, cy - dy * half, cx + dx * half, cy + dy * half, colour, c.stroke_width);
    for (const float side : {1.0f, -1.0f}) {
      const float ex = cx + side * dx * half, ey = cy + side * dy * half;
      // The chevron's base is set back by arm along the stroke and spread by arm to both sides,
      // giving a right angle with its tip at the stroke's end. For length 16 and chevron 4, the
      // upper tip is at cy - 8 and its wings at cy - 6, 2 units either side.
      const float bx = ex - side * dx * arm, by = ey - side * dy * arm;
      icon_polyline(c, {{bx - dy * arm, by + dx * arm}, {ex, ey}, {bx + dy * arm, by - dx * arm}}, false, colour);
    }
  }
}

void icon_ellipse(const IconCanvas& c, float cx, float cy, float a, float b, Rgba colour) {
  IconPoint pts[24];
  for (int k = 0; k < 24; ++k) {
    // Steps of 15 degrees end at 345; the closed polyline supplies the last side, so the first
    // point is not repeated.
    const float t = 15.0f * static_cast<float>(k) * kIconDegree;
    pts[k] = {cx + a * std::cos(t), cy - b * std::sin(t)};
  }
  icon_polyline(c, pts, true, colour);
}

void icon_dimension_line(const IconCanvas& c, float x0, float x1, float y) {
  icon_accent_line(c, x0, y, x1, y);
  // The head directions are fixed, so x0 must be the left end for the arrows to point outwards.
  icon_arrowhead(c, x0, y, -1, 0, c.accent);
  icon_arrowhead(c, x1, y, 1, 0, c.accent);
}

void icon_frame(const IconCanvas& c, float x0, float y0, float x1, float y1, Rgba colour) {
  icon_polyline(c, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true, colour);
}

void icon_annotation_triangle(const IconCanvas& c) {
  icon_polyline(c, {{2, 19}, {9, 5}, {16, 19}}, true, c.stroke);
  // At y = 14 the sides are at x 4.5 and 13.5, so the bar stops 2 units short of each.
  icon_line(c, 6.5f, 14, 11.5f, 14);
}

void icon_ruler(const IconCanvas& c) {
  icon_frame(c, 2, 8, 22, 15, c.stroke);
  for (int k = 0; k < 7; ++k) {
    // Seven ticks run from x 4.5 to 19.5, leaving 2.5 units free at both ends; the even ones are 4
    // long, the odd ones 2.5.
    const float x = 4.5f + 2.5f * static_cast<float>(k);
    icon_line(c, x, 8, x, k % 2 == 0 ? 12 : 10.5f);
  }
}

void icon_window(const IconCanvas& c) {
  icon_frame(c, 2, 4, 22, 20, c.stroke);
  icon_line(c, 2, 7, 22, 7);
}

}  // namespace quodra::ui
