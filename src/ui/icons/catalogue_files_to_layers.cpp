// Icons 0 to 93: file, output, view and panel pictures, drawing, modifying, dimensions,
// blocks and the layer pictures.
#include <algorithm>
#include <cmath>

#include "ui/icons/icon_catalogue.h"
#include "ui/icons/icon_motifs.h"

namespace quodra::ui {
namespace {

// This one yellow serves both the lit bulb of icon 88 and the sun of icon 92, so a change here
// shows in both pictures.
constexpr Rgba kBulbLit{0xf5, 0xd0, 0x3b, 255};
constexpr Rgba kPadlockGold{0xe6, 0xb4, 0x3c, 255};
constexpr Rgba kSnowBlue{0x9f, 0xd4, 0xff, 255};

// A regular polygon as a closed outline.
void files_regular(const IconCanvas& c, float cx, float cy, float r, int sides, float first_deg, Rgba colour) {
  // The buffer holds eight corners and the clamp keeps n between 3 and 8, so a larger count cannot
  // write past the end and a smaller one still gives a closed shape. A request for 12 sides
  // therefore draws an octagon.
  IconPoint pts[8];
  const int n = std::clamp(sides, 3, 8);
  // Corners are spaced evenly from first_deg. With 5 sides and a start of 90 they lie at 90, 162,
  // 234, 306 and 378 degrees, and the closing edge leads from the last back to the first.
  for (int k = 0; k < n; ++k)
    pts[k] = icon_polar(cx, cy, r, first_deg + 360.0f * static_cast<float>(k) / static_cast<float>(n));
  icon_polyline(c, std::span<const IconPoint>(pts, static_cast<std::size_t>(n)), true, colour);
}

// This is the common base of icons 72 to 75. It stays in the upper and left part of the grid, with
// nothing below y = 10 on the right, which leaves the lower right corner free for the mark that
// each variant adds.
void files_multileader(const IconCanvas& c) {
  icon_accent_line(c, 3, 20, 10, 9);
  icon_accent_line(c, 10, 9, 14, 9);
  // The triangle's tip is the leader's free end at (3, 20). Its other two corners are worked out
  // by hand for the slope of the first line, so moving that line means recomputing all three
  // points.
  icon_fill_triangle(c, {3, 20}, {3.219f, 16.697f}, {5.672f, 18.046f}, c.accent);
  icon_line(c, 15, 6, 22, 6);
  icon_line(c, 15, 10, 21, 10);
}

void files_bulb(const IconCanvas& c, Rgba glass) {
  icon_disc(c, 12, 10, 6, icon_fixed(c, glass));
  // The base starts at y = 15 while the glass reaches down to y = 16. That overlap, with the base
  // painted second, leaves no gap where the round glass meets the flat edge.
  icon_fill_rect(c, 9.5f, 15, 5, 4, icon_fixed(c, {0xb0, 0xb4, 0xba, 255}));
}

// The body is fixed with its top edge at y = 11 and only the shackle moves. At shackle_y = 11 both
// ends of the half circle, x = 8 and x = 16, rest on the body; at 8 they hang three units above
// it.
void files_padlock_body(const IconCanvas& c, float shackle_y, bool open) {
  const Rgba gold = icon_fixed(c, kPadlockGold);
  icon_fill_rect(c, 6, 11, 12, 10, gold);
  icon_arc_n(c, 12, shackle_y, 4, 0, 180, 18, gold, c.stroke_width);
  // A raised shackle needs its left leg brought down from shackle_y to the body at y = 11. The
  // right end at x = 16 stays in the air, and that is what makes the lock read as open.
  if (open) icon_segment(c, 8, shackle_y, 8, 11, gold, c.stroke_width);
}

}  // namespace

// Draws the picture for an id on the canvas and tells whether there was one. Shapes are painted in
// call order, so later ones cover earlier ones. Coordinates are on a grid with y growing
// downwards, centred on (12, 12), while angles turn anticlockwise from the right, so 90 degrees
// points up. An id without a case draws nothing and returns false.
bool draw_file_to_layer_icons(const IconCanvas& c, int id) {
  switch (id) {
    case 0:
      icon_polyline(c, {{6, 3}, {15, 3}, {19, 7}, {19, 21}, {6, 21}}, true, c.stroke);
      icon_polyline(c, {{15, 3}, {15, 7}, {19, 7}}, false, c.stroke);
      return true;
    case 1: icon_folder(c); return true;
    case 2: icon_floppy(c); return true;
    case 3:
      icon_floppy(c);
      icon_pencil_badge(c, c.accent);
      return true;
    case 4:
      icon_arc(c, 12, 13, 7, 150, -40, c.stroke);
      icon_fill_triangle(c, {5, 9}, {4.814f, 5.695f}, {7.414f, 6.735f}, c.stroke);
      return true;
    // Icon 5 is icon 4 mirrored about x = 12. Each x becomes 24 - x, so 4.814 turns into 19.186,
    // and each angle becomes 180 minus itself, so 150 and -40 turn into 30 and 220. An edit to one
    // needs the same edit in the other.
    case 5:
      icon_arc(c, 12, 13, 7, 30, 220, c.stroke);
      icon_fill_triangle(c, {19, 9}, {16.586f, 6.735f}, {19.186f, 5.695f}, c.stroke);
      return true;
    case 6: icon_printer(c); return true;
    case 7:
      icon_printer(c);
      // The paper fill blanks out the part of the printer behind the sheet. Without it the
      // printer's lines would show through the frame drawn next. The fill takes a width and
      // height, the frame two opposite corners, so both cover x 7 to 17 and y 14 to 21.
      icon_fill_rect(c, 7, 14, 10, 7, c.paper);
      icon_frame(c, 7, 14, 17, 21, c.accent);
      icon_accent_line(c, 9, 17.5f, 15, 17.5f);
      return true;
    case 8:
      icon_document(c, c.stroke);
      icon_circle(c, 17, 17, 3, c.accent);
      // Four short spokes stand on the diagonals, running from the rim at radius 3 out to 4.8. The
      // first goes from about (19.1, 14.9) to (20.4, 13.6).
      for (int k = 0; k < 4; ++k) {
        const IconPoint a = icon_polar(17, 17, 3, 45.0f + 90.0f * static_cast<float>(k));
        const IconPoint b = icon_polar(17, 17, 4.8f, 45.0f + 90.0f * static_cast<float>(k));
        icon_accent_line(c, a.x, a.y, b.x, b.y);
      }
      return true;
    case 9:
      icon_printer(c);
      icon_circle(c, 15, 15, 3.5f, c.accent);
      // The handle starts on the rim: at the lower right diagonal a radius of 3.5 gives 15 + 2.47,
      // or about 17.5.
      icon_accent_line(c, 17.5f, 17.5f, 22, 22);
      return true;
    case 10:
      icon_document(c, c.stroke);
      // The shaft stops 2.5 units before the point given to the arrowhead, so the end of the line
      // does not stick out past the head's tip.
      icon_accent_line(c, 1, 12, 9.5f, 12);
      icon_arrowhead(c, 12, 12, 1, 0, c.accent);
      return true;
    case 11:
      icon_document(c, c.stroke);
      icon_accent_line(c, 10, 12, 19.5f, 12);
      icon_arrowhead(c, 22.5f, 12, 1, 0, c.accent);
      return true;
    case 12:
      icon_frame(c, 3, 5, 21, 19, c.stroke);
      icon_polyline(c, {{3, 17}, {9, 10}, {13, 14}, {16, 11}, {21, 17}}, false, c.stroke);
      icon_disc(c, 16, 8.5f, 1.8f, c.accent);
      return true;
    case 13:
      icon_polyline(c, {{2, 11}, {22, 3}, {15, 21}, {11, 14}}, true, c.stroke);
      icon_line(c, 11, 14, 22, 3);
      return true;
    case 14:
      icon_frame(c, 2, 3, 18, 16, c.stroke);
      icon_circle(c, 14, 14, 4, c.accent);
      icon_accent_line(c, 17, 17, 22, 22);
      return true;
    case 15:
      icon_polyline(c, {{6, 13}, {6, 17}, {9, 21}, {16, 21}, {19, 16}, {19, 9}}, false, c.stroke);
      icon_line(c, 8, 13, 8, 6);
      icon_line(c, 11, 12, 11, 4);
      icon_line(c, 14, 12, 14, 5);
      icon_line(c, 17, 12, 17, 7);
      icon_line(c, 6, 15, 3, 11);
      return true;
    case 16:
      icon_circle(c, 12, 12, 3, c.accent);
      // The two arrows cover 20 to 160 and 200 to 340 degrees, which leaves a gap of 40 degrees on
      // either side between one head and the next tail.
      icon_arc_arrow(c, 12, 12, 8, 20, 160, c.stroke);
      icon_arc_arrow(c, 12, 12, 8, 200, 340, c.stroke);
      return true;
    case 17:
      icon_magnifier(c, 20);
      icon_accent_line(c, 7, 10, 13, 10);
      icon_accent_line(c, 10, 7, 10, 13);
      return true;
    case 18:
      icon_document(c, c.stroke);
      for (const float y : {9.0f, 13.0f, 17.0f}) icon_line(c, 7, y, 14, y);
      return true;
    case 19: icon_block_cube(c, 4, 3, 1, c.stroke); return true;
    case 20:
    // Ids 20 and 80 share one picture, which is why 80 is absent between 79 and 81 further down.
    case 80: icon_layer_stack(c); return true;
    case 21:
      icon_circle(c, 12, 12, 9, c.stroke);
      icon_text(c, 12, 12, "?", 12, c.stroke);
      return true;
    case 22:
      icon_accent_line(c, 4, 20, 20, 4);
      icon_dot(c, 4, 20);
      icon_dot(c, 20, 4);
      return true;
    case 23:
      icon_polyline(c, {{3, 19}, {8, 7}, {15, 15}, {21, 5}}, false, c.accent);
      for (const IconPoint p : {IconPoint{3, 19}, IconPoint{8, 7}, IconPoint{15, 15}, IconPoint{21, 5}})
        icon_dot(c, p.x, p.y);
      return true;
    case 24:
      icon_circle(c, 12, 12, 8, c.accent);
      icon_line(c, 12, 12, 18, 6.5f);
      icon_dot(c, 12, 12);
      return true;
    case 25:
      icon_arc(c, 12, 16, 9, 20, 160, c.accent);
      // The dots use the arc's own centre, radius and end angles, so they sit exactly on its two
      // ends and its top. Change the arc and these numbers together.
      for (const float a : {20.0f, 90.0f, 160.0f}) {
        const IconPoint p = icon_polar(12, 16, 9, a);
        icon_dot(c, p.x, p.y);
      }
      return true;
    case 26:
      icon_frame(c, 4, 6, 20, 18, c.accent);
      for (const IconPoint p : {IconPoint{4, 6}, IconPoint{20, 6}, IconPoint{20, 18}, IconPoint{4, 18}})
        icon_dot(c, p.x, p.y);
      return true;
    case 27:
      icon_polyline(c, hexagon_points(), true, c.accent);
      icon_dot(c, 12, 12);
      return true;
    case 28:
      icon_polyline(c, wide_ellipse_points(), true, c.accent);
      // These dots take it that wide_ellipse_points is centred on (12, 12) and reaches 9 units
      // sideways and 5 up. Icons 283 and 284 rely on the same figures.
      icon_dot(c, 3, 12);
      icon_dot(c, 21, 12);
      icon_dot(c, 12, 7);
      return true;
    case 29: {
      const std::vector<IconPoint> curve = cubic_bezier_points({3, 19}, {7, 1}, {16, 25}, {21, 5}, 0, 16);
      icon_polyline(c, curve, false, c.accent);
      // The indices pick both ends of the curve and two points between them. The highest is 16 and
      // operator[] does no range check, so the curve must keep at least 17 points if the step
      // count above is changed.
      for (const std::size_t k : {0u, 5u, 11u, 16u}) icon_dot(c, curve[k].x, curve[k].y);
      return true;
    }
    case 30:
      icon_line(c, 5, 12, 19, 12);
      icon_line(c, 12, 5, 12, 19);
      icon_dot(c, 12, 12);
      return true;
    case 31:
      icon_accent_line(c, 2, 20, 22, 4);
      icon_dot(c, 12, 12);
      return true;
    case 32:
      icon_accent_line(c, 6, 18, 22, 5);
      icon_dot(c, 6, 18);
      return true;
    case 33:
      icon_circle(c, 12, 12, 8, c.accent);
      icon_circle(c, 12, 12, 4.5f, c.accent);
      icon_dot(c, 12, 12);
      return true;
    case 34:
      // Eight arcs of radius 3 have their centres on a circle of radius 7. Each runs 70 degrees to
      // either side of its own outward direction, so the bulges face away from the middle. For k =
      // 0 the centre is (19, 12) and the arc runs from -70 to 70.
      for (int k = 0; k < 8; ++k) {
        const float a = 45.0f * static_cast<float>(k);
        const IconPoint p = icon_polar(12, 12, 7, a);
        icon_arc(c, p.x, p.y, 3, a - 70, a + 70, c.accent);
      }
      return true;
    case 35:
      icon_frame(c, 3, 3, 21, 21, c.stroke);
      // The hatching takes two loops because the lines end on different sides. The first joins the
      // left edge to the top and ends with the full diagonal at d = 18; the second joins the
      // bottom edge to the right. It stops at 13.5, since 18 would shrink to a single point in the
      // corner.
      for (const float d : {4.5f, 9.0f, 13.5f, 18.0f}) icon_accent_line(c, 3, 3 + d, 3 + d, 3);
      for (const float d : {4.5f, 9.0f, 13.5f}) icon_accent_line(c, 3 + d, 21, 21, 3 + d);
      return true;
    case 36: {
      // The colours rise in even steps of 22 red, 16 green and 9 blue, from dark to pale.
      constexpr Rgba bands[9] = {{0x28, 0x50, 0xa0, 255}, {0x3e, 0x60, 0xa9, 255}, {0x54, 0x70, 0xb2, 255},
                                 {0x6a, 0x80, 0xbb, 255}, {0x80, 0x90, 0xc4, 255}, {0x96, 0xa0, 0xcd, 255},
                                 {0xac, 0xb0, 0xd6, 255}, {0xc2, 0xc0, 0xdf, 255}, {0xd8, 0xd0, 0xe8, 255}};
      // Nine bands of width 2 fill the frame exactly, from x = 3 to the last one at 19 to 21. The
      // frame comes afterwards so that the bands do not cover its inner edge.
      for (int k = 0; k < 9; ++k) icon_fill_rect(c, 3 + 2.0f * static_cast<float>(k), 3, 2, 18, icon_fixed(c, bands[k]));
      icon_frame(c, 3, 3, 21, 21, c.stroke);
      return true;
    }
    case 37:
      icon_circle(c, 12, 12, 5, c.stroke);
      icon_frame(c, 4, 4, 20, 20, c.accent);
      return true;
    case 38:
      icon_disc(c, 12, 13, 5, icon_tint(c.accent, 0.5f));
      // Starting at 90 degrees puts a corner at the top, (12, 4). The sides come no closer to the
      // centre than about 7.3 units, so the disc of radius 5 stays clear of them.
      files_regular(c, 12, 13, 9, 5, 90, c.accent);
      return true;
    case 39:
      icon_frame(c, 3, 3, 15, 15, c.stroke);
      // Filling the front square with paper hides the corner of the back square, so the two read
      // as stacked instead of crossing.
      icon_fill_rect(c, 8, 8, 13, 13, c.paper);
      icon_frame(c, 8, 8, 21, 21, c.accent);
      return true;
    case 40:
      icon_polyline(c, {{3, 4}, {21, 4}, {21, 20}, {3, 20}}, true, c.stroke);
      icon_fill_rect(c, 3, 4, 18, 4, icon_tint(c.stroke, 0.6f));
      for (const float y : {8.0f, 12.0f, 16.0f}) icon_line(c, 3, y, 21, y);
      // The column lines start at y = 8, below the tinted header, so the header stays one
      // undivided strip.
      for (const float x : {9.0f, 15.0f}) icon_line(c, x, 8, x, 20);
      return true;
    case 41: icon_text(c, 12, 12, "A", 20, c.stroke); return true;
    case 42:
      icon_text(c, 8, 9, "A", 12, c.stroke);
      icon_line(c, 15, 6, 21, 6);
      icon_line(c, 15, 11, 21, 11);
      icon_line(c, 3, 16, 21, 16);
      icon_line(c, 3, 20, 17, 20);
      return true;
    case 43:
      icon_accent_line(c, 12, 3, 12, 21);
      icon_accent_line(c, 3, 12, 21, 12);
      icon_arrowhead(c, 12, 2, 0, -1, c.accent);
      icon_arrowhead(c, 12, 22, 0, 1, c.accent);
      icon_arrowhead(c, 2, 12, -1, 0, c.accent);
      icon_arrowhead(c, 22, 12, 1, 0, c.accent);
      return true;
    case 44:
      icon_frame(c, 3, 3, 14, 14, c.stroke);
      icon_frame(c, 9, 9, 21, 21, c.accent);
      return true;
    case 45:
      icon_arc_arrow(c, 12, 12, 7, 90, 360, c.accent);
      icon_dot(c, 12, 12);
      return true;
    case 46:
      icon_frame(c, 3, 10, 14, 21, c.stroke);
      icon_accent_line(c, 14, 10, 19.5f, 4.5f);
      icon_arrowhead(c, 21, 3, 1, -1, c.accent);
      return true;
    case 47:
      icon_polyline(c, {{3, 18}, {10, 18}, {10, 6}}, true, c.stroke);
      // This triangle is the first one mirrored about the dashed axis at x = 12: 3 becomes 21 and
      // 10 becomes 14.
      icon_polyline(c, {{21, 18}, {14, 18}, {14, 6}}, true, c.accent);
      icon_dashed_segment(c, 12, 2, 12, 22, c.stroke);
      return true;
    case 48:
      icon_arc(c, 12, 20, 5, 0, 180, c.stroke);
      icon_arc(c, 12, 20, 10, 0, 180, c.accent);
      return true;
    case 49:
      icon_line(c, 12, 3, 12, 21);
      icon_line(c, 3, 12, 12, 12);
      icon_dashed_segment(c, 12, 12, 21, 12, c.accent);
      return true;
    case 50:
      icon_line(c, 20, 3, 20, 21);
      icon_line(c, 3, 12, 12, 12);
      icon_accent_line(c, 12, 12, 20, 12);
      return true;
    case 51:
      icon_line(c, 4, 21, 4, 12);
      icon_line(c, 12, 4, 21, 4);
      // With centre (12, 12) and radius 8 the arc ends at (12, 4) and (4, 12), just where the two
      // lines stop. Icon 52 keeps the same lines and joins those points with a straight cut.
      icon_arc(c, 12, 12, 8, 90, 180, c.accent);
      return true;
    case 52:
      icon_line(c, 4, 21, 4, 12);
      icon_line(c, 12, 4, 21, 4);
      icon_accent_line(c, 4, 12, 12, 4);
      return true;
    case 53:
      icon_accent_line(c, 3, 7, 7, 3);
      icon_accent_line(c, 17, 3, 21, 7);
      icon_accent_line(c, 3, 17, 7, 21);
      icon_accent_line(c, 17, 21, 21, 17);
      icon_dot(c, 12, 12);
      return true;
    case 54:
      icon_polyline(c, {{3, 15}, {12, 6}, {19, 13}, {10, 22}}, true, c.stroke);
      icon_line(c, 7.5f, 10.5f, 14.5f, 17.5f);
      icon_line(c, 10, 22, 21, 22);
      return true;
    case 55:
      icon_frame(c, 3, 6, 14, 18, c.stroke);
      // Only three sides are dashed, because the fourth would fall on the solid right edge of the
      // frame at x = 14.
      icon_dashed_segment(c, 14, 6, 21, 6, c.accent);
      icon_dashed_segment(c, 21, 6, 21, 18, c.accent);
      icon_dashed_segment(c, 21, 18, 14, 18, c.accent);
      icon_accent_line(c, 14, 12, 16, 12);
      icon_arrowhead(c, 19, 12, 1, 0, c.accent);
      return true;
    case 56:
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
          // Squares of 5 units repeat every 6.5, so the last one spans 16 to 21. The top left
          // square has the stroke colour and the other eight the accent, which sets the source
          // apart from its copies.
          const float x = 3 + 6.5f * static_cast<float>(col), y = 3 + 6.5f * static_cast<float>(row);
          icon_frame(c, x, y, x + 5, y + 5, row == 0 && col == 0 ? c.stroke : c.accent);
        }
      return true;
    case 57:
      for (int k = 0; k < 6; ++k) {
        const IconPoint p = icon_polar(12, 12, 7.5f, 60.0f * static_cast<float>(k));
        icon_circle(c, p.x, p.y, 2.2f, c.accent);
      }
      icon_dot(c, 12, 12);
      return true;
    case 58:
      // Both pieces lie on one line from (3, 20) to (21, 4), cut at its thirds. At x = 9 that line
      // is at 20 - 16/3 = 14.667 and at x = 15 it is at 9.333, so the gap looks like a missing
      // part of a single line.
      icon_line(c, 3, 20, 9, 14.667f);
      icon_line(c, 15, 9.333f, 21, 4);
      icon_dot(c, 9, 14.667f);
      icon_dot(c, 15, 9.333f);
      return true;
    case 59:
      icon_line(c, 3, 17, 12, 9);
      icon_accent_line(c, 12, 9, 21, 17);
      icon_dot(c, 12, 9);
      return true;
    case 60:
      icon_line(c, 3, 12, 13, 12);
      icon_accent_line(c, 13, 12, 19.5f, 12);
      icon_arrowhead(c, 22, 12, 1, 0, c.accent);
      return true;
    case 61:
      icon_frame(c, 4, 3, 18, 8, c.stroke);
      icon_polyline(c, {{18, 5.5f}, {21, 5.5f}, {21, 11}, {12, 11}, {12, 15}}, false, c.stroke);
      icon_fill_rect(c, 11, 15, 2, 7, c.stroke);
      return true;
    case 62:
      icon_line(c, 4, 18, 4, 5);
      icon_line(c, 20, 18, 20, 5);
      icon_dimension_line(c, 4, 20, 8);
      icon_text(c, 12, 14.5f, "1.5", 6, c.stroke);
      return true;
    case 63:
      // The measured line runs along (0.8, -0.6). The dimension line is the same line shifted by
      // (-3, -4), which is 5 units at a right angle to it. The extension lines are 6 units long
      // and so run 1 unit past the dimension line.
      icon_line(c, 7, 18, 3.4f, 13.2f);
      icon_line(c, 19, 9, 15.4f, 4.2f);
      icon_accent_line(c, 4, 14, 16, 5);
      icon_arrowhead(c, 4, 14, -0.8f, 0.6f, c.accent);
      icon_arrowhead(c, 16, 5, 0.8f, -0.6f, c.accent);
      icon_line(c, 7, 18, 19, 9);
      return true;
    case 64:
      icon_arc(c, 6, 18, 14, 0, 90, c.stroke);
      icon_accent_line(c, 6, 18, 15.9f, 8.1f);
      icon_arrowhead(c, 15.9f, 8.1f, 1, -1, c.accent);
      icon_dot(c, 6, 18);
      return true;
    case 65:
      icon_circle(c, 12, 12, 8, c.stroke);
      icon_accent_line(c, 6.34f, 17.66f, 17.66f, 6.34f);
      icon_arrowhead(c, 6.34f, 17.66f, -1, 1, c.accent);
      icon_arrowhead(c, 17.66f, 6.34f, 1, -1, c.accent);
      return true;
    case 66: {
      icon_line(c, 4, 20, 21, 20);
      icon_line(c, 4, 20, 16, 5);
      // atan2 takes the rise of 15 and run of 12 of the sloping line and gives about 51.3 degrees
      // after the division by kIconDegree. The arc then ends on that line without a rounded
      // constant.
      const float end = std::atan2(15.0f, 12.0f) / kIconDegree;
      icon_arc(c, 4, 20, 11, 0, end, c.accent);
      icon_arrowhead(c, 15, 20, 0, 1, c.accent);
      const IconPoint tip = icon_polar(4, 20, 11, end);
      // The head points along the arc's tangent in the direction of growing angle. Both components
      // are negative because y grows downwards: at the tip the head points left and up, away from
      // the head at (15, 20), which points straight down.
      icon_arrowhead(c, tip.x, tip.y, -std::sin(end * kIconDegree), -std::cos(end * kIconDegree), c.accent);
      return true;
    }
    case 67:
      icon_arc(c, 12, 21, 8, 0, 180, c.stroke);
      icon_arc(c, 12, 21, 12, 10, 170, c.accent);
      icon_line(c, 20, 21, 22, 21);
      icon_line(c, 2, 21, 4, 21);
      return true;
    case 68:
      icon_line(c, 3, 20, 21, 20);
      icon_accent_line(c, 5, 20, 5, 8);
      icon_accent_line(c, 11, 20, 11, 12);
      icon_accent_line(c, 17, 20, 17, 5);
      icon_line(c, 3, 8, 7, 8);
      icon_line(c, 9, 12, 13, 12);
      icon_line(c, 15, 5, 19, 5);
      return true;
    case 69:
      icon_line(c, 4, 21, 4, 4);
      // The middle line rises only to y = 12, so it carries the short dimension at y = 15 without
      // crossing the long one at y = 7. Both dimensions start from the same left line, whereas in
      // icon 70 they follow one another at the same height.
      icon_line(c, 12, 21, 12, 12);
      icon_line(c, 20, 21, 20, 4);
      icon_dimension_line(c, 4, 12, 15);
      icon_dimension_line(c, 4, 20, 7);
      return true;
    case 70:
      icon_line(c, 3, 20, 3, 8);
      icon_line(c, 11, 20, 11, 8);
      icon_line(c, 21, 20, 21, 8);
      icon_dimension_line(c, 3, 11, 11);
      icon_dimension_line(c, 11, 21, 11);
      return true;
    case 71:
      icon_line(c, 4, 14, 4, 4);
      icon_line(c, 20, 14, 20, 4);
      icon_dimension_line(c, 4, 20, 7);
      icon_text(c, 12, 17, "Q", 9, c.stroke);
      return true;
    case 72: files_multileader(c); return true;
    case 73:
      files_multileader(c);
      icon_plus_badge(c, 18, 18, c.accent2);
      return true;
    case 74:
      files_multileader(c);
      icon_minus_badge(c, 18, 18, c.accent2);
      return true;
    case 75:
      files_multileader(c);
      icon_dashed_segment(c, 15, 14, 15, 22, c.accent2);
      icon_line(c, 15, 18, 21, 18);
      return true;
    case 76:
      icon_block_cube(c, 1, 3, 1, c.stroke);
      // The escapes spell the sign's UTF-8 bytes, so the literal does not depend on the encoding
      // of the source file. A hex digit placed directly after the last escape would be read as
      // part of it.
      icon_text(c, 19, 18, "\xe2\x9c\xb3", 9, c.accent2);
      return true;
    case 77:
      icon_block_cube(c, 7, 6.5f, 0.9f, c.stroke);
      icon_accent_line(c, 2, 2, 7.5f, 7.5f);
      icon_arrowhead(c, 10, 10, 1, 1, c.accent);
      return true;
    case 78:
      icon_block_cube(c, 1, 3, 1, c.stroke);
      icon_pencil_badge(c, c.accent);
      return true;
    case 79:
      icon_block_cube(c, 1, 3, 1, c.stroke);
      icon_text(c, 19, 18, "A", 10, c.accent);
      return true;
    case 81:
      icon_layer_pair(c);
      icon_disc(c, 18, 17, 2.5f, {0x8a, 0x8a, 0x5a, 255});
      return true;
    case 82:
      icon_layer_pair(c);
      icon_disc(c, 18, 17, 2.5f, c.accent);
      return true;
    case 83:
      icon_layer_pair(c);
      icon_text(c, 18, 17, "\xe2\x9d\x84", 9, kSnowBlue);
      return true;
    case 84:
      icon_layer_pair(c);
      icon_fill_rect(c, 15.5f, 17, 5, 4.5f, kPadlockGold);
      // The half circle is centred on the body's top edge at y = 17, so both of its ends rest on
      // the body, as in the larger closed padlock.
      icon_arc_n(c, 18, 17, 1.6f, 0, 180, 18, kPadlockGold, c.stroke_width);
      return true;
    case 85:
      icon_layer_pair(c);
      icon_accent_line(c, 14, 21, 22, 13);
      return true;
    case 86:
      icon_layer_pair(c);
      icon_polyline(c, {{14.5f, 17}, {17, 19.5f}, {21.5f, 14}}, false, {0x6f, 0xe0, 0x6f, 255});
      return true;
    case 87:
      icon_layer_pair(c);
      icon_refresh_badge(c, 18, 17, 3.5f, c.accent);
      return true;
    case 88: files_bulb(c, kBulbLit); return true;
    case 89: files_bulb(c, {0x70, 0x78, 0x86, 255}); return true;
    case 90: files_padlock_body(c, 11, false); return true;
    // Only the glass colour differs from the lit bulb, so the two states keep the same outline.
    case 91: files_padlock_body(c, 8, true); return true;
    case 92: {
      const Rgba sun = icon_fixed(c, kBulbLit);
      icon_disc(c, 12, 12, 4.5f, sun);
      // The rays run from radius 6.5 to 9.5, which leaves a ring of 2 units between them and the
      // disc of radius 4.5.
      for (int k = 0; k < 8; ++k) {
        const IconPoint a = icon_polar(12, 12, 6.5f, 45.0f * static_cast<float>(k));
        const IconPoint b = icon_polar(12, 12, 9.5f, 45.0f * static_cast<float>(k));
        icon_segment(c, a.x, a.y, b.x, b.y, sun, c.stroke_width);
      }
      return true;
    }
    case 93: icon_snowflake(c, 12, 12, 18, 3.5f, icon_fixed(c, kSnowBlue)); return true;
    default: return false;
  }
}

}  // namespace quodra::ui
