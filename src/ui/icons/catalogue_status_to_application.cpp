// Icons 94 to 165: status toggles, interface glyphs, constraints, inquiry, the application
// and assistant pictures, drawing variants, clipboard, blocks, draw order and views.
#include <cmath>

#include "ui/icons/icon_catalogue.h"
#include "ui/icons/icon_motifs.h"

namespace quodra::ui {
namespace {

// Each picture is a short run of motif calls on a canvas whose colours are already set, and
// already faded for a disabled icon. Coordinates are units of a 24-unit grid with y growing
// downward, while angles in degrees turn upward from the right. Frames take two opposite corners,
// but filled rectangles take a corner and a size. Later shapes cover earlier ones, so tints and
// paper fills come before the outlines they belong to. The gold below is a constant outside the
// canvas, so the fading of the canvas colours does not reach it.
constexpr Rgba kStatusGold{0xe6, 0xb4, 0x3c, 255};

void status_clipboard(const IconCanvas& c) {
  icon_frame(c, 4, 4, 20, 22, c.stroke);
  icon_fill_rect(c, 9, 2, 6, 3, c.stroke);
}

// The four viewports with their dividers under the tinted first pane.
void status_viewports(const IconCanvas& c) {
  icon_frame(c, 3, 4, 21, 20, c.stroke);
  icon_line(c, 12, 4, 12, 20);
  icon_line(c, 3, 12, 21, 12);
  // The tint keeps 0.8 units clear of the frame and dividers on each side: it runs from 3.8 to
  // 11.2 across and 4.8 to 11.2 down, inside a pane of 3 to 12 by 4 to 12.
  icon_fill_rect(c, 3.8f, 4.8f, 7.4f, 6.4f, icon_tint(c.accent, 0.55f));
}

}  // namespace

// The result says whether the id was drawn here. The caller chains the catalogue functions with
// ||, so true stops the search and false passes the id on. Each case has to return, or it would
// run on into the next picture and draw both.
bool draw_status_to_application_icons(const IconCanvas& c, int id) {
  switch (id) {
    case 94:
      icon_frame(c, 3, 3, 21, 21, c.stroke);
      // Lines at 9 and 15 cut the 18-unit frame into three equal cells of 6 units.
      for (const float v : {9.0f, 15.0f}) {
        icon_line(c, v, 3, v, 21);
        icon_line(c, 3, v, 21, v);
      }
      return true;
    case 95:
      for (const float x : {4.5f, 9.5f, 14.5f, 19.5f})
        for (const float y : {4.5f, 9.5f, 14.5f, 19.5f}) icon_disc(c, x, y, 1.1f, c.stroke);
      return true;
    case 96:
      icon_polyline(c, {{4, 3}, {4, 20}, {21, 20}}, false, c.stroke);
      icon_polyline(c, {{4, 16}, {8, 16}, {8, 20}}, false, c.accent);
      return true;
    case 97:
      icon_line(c, 4, 20, 21, 20);
      icon_line(c, 4, 20, 17, 7);
      // The sloping line runs 13 units right and 13 up, which is 45 degrees, so an arc from 0 to
      // 45 about the shared corner ends exactly on it.
      icon_arc(c, 4, 20, 8, 0, 45, c.accent);
      icon_dot(c, 17, 7);
      return true;
    case 98:
      icon_line(c, 12, 2, 12, 22);
      icon_line(c, 2, 12, 22, 12);
      icon_frame(c, 7, 7, 17, 17, c.accent);
      return true;
    case 99:
      icon_dashed_segment(c, 12, 2, 12, 22, c.stroke);
      icon_dashed_segment(c, 2, 12, 22, 12, c.stroke);
      icon_frame(c, 7, 7, 17, 17, c.accent);
      return true;
    case 100:
      // Widths given to icon_segment are in the painter's points, so these are scaled by the unit:
      // a 48-point icon has 2 points a unit and gets 2, 4 and 7. The standard stroke width would
      // make the three lines alike.
      icon_segment(c, 3, 6, 21, 6, c.stroke, 1 * icon_unit(c.rect));
      icon_segment(c, 3, 12, 21, 12, c.stroke, 2 * icon_unit(c.rect));
      icon_segment(c, 3, 18, 21, 18, c.stroke, 3.5f * icon_unit(c.rect));
      return true;
    case 101:
      icon_fill_rect(c, 3, 3, 12, 12, icon_tint(c.stroke, 0.35f));
      icon_fill_rect(c, 9, 9, 12, 12, icon_tint(c.stroke, 0.7f));
      // Both outlines follow both fills; otherwise the second fill would tint the first square's
      // corner where they overlap, from 9 to 15.
      icon_frame(c, 3, 3, 15, 15, c.stroke);
      icon_frame(c, 9, 9, 21, 21, c.stroke);
      return true;
    case 102: icon_block_cube(c, 4, 3, 1, c.stroke); return true;
    case 103:
      icon_frame(c, 2, 7, 22, 17, c.stroke);
      icon_accent_line(c, 8, 9, 8, 15);
      icon_line(c, 4, 12, 6, 12);
      return true;
    case 104:
      for (const float y : {5.0f, 10.0f, 15.0f}) icon_line(c, 3, y, 11, y);
      icon_cursor_badge(c, c.accent);
      return true;
    case 105:
      icon_circle(c, 12, 12, 4, c.stroke);
      // Eight teeth at 0, 45 and so on to 315 degrees; a ninth at 360 would repeat the first. Each
      // runs from radius 6 to 9, and the ring at 6.5, drawn last, covers their inner ends.
      for (int k = 0; k < 8; ++k) {
        const IconPoint a = icon_polar(12, 12, 6, 45.0f * static_cast<float>(k));
        const IconPoint b = icon_polar(12, 12, 9, 45.0f * static_cast<float>(k));
        icon_segment(c, a.x, a.y, b.x, b.y, c.stroke, 2.2f * icon_unit(c.rect));
      }
      icon_circle(c, 12, 12, 6.5f, c.stroke);
      return true;
    case 106:
      icon_polyline(c, {{12, 3}, {22, 20}, {2, 20}}, true, c.stroke);
      // The canvas's stroke width is already in points and must not be multiplied by the unit
      // again.
      icon_segment(c, 12, 8, 12, 14, c.accent2, c.stroke_width);
      icon_disc(c, 12, 17, 1, c.accent2);
      return true;
    case 107:
      icon_frame(c, 2, 4, 22, 20, c.stroke);
      icon_line(c, 9, 4, 9, 20);
      icon_line(c, 9, 12, 22, 12);
      return true;
    case 108: icon_polyline(c, {{6, 9}, {12, 15}, {18, 9}}, false, c.stroke); return true;
    case 109: icon_polyline(c, {{6, 15}, {12, 9}, {18, 15}}, false, c.stroke); return true;
    case 110: icon_polyline(c, {{15, 6}, {9, 12}, {15, 18}}, false, c.stroke); return true;
    case 111: icon_polyline(c, {{9, 6}, {15, 12}, {9, 18}}, false, c.stroke); return true;
    case 112:
      icon_line(c, 12, 5, 12, 19);
      icon_line(c, 5, 12, 19, 12);
      return true;
    case 113:
      icon_fill_rect(c, 3, 3, 8, 8, c.accent);
      icon_fill_rect(c, 13, 3, 8, 8, c.stroke);
      icon_fill_rect(c, 3, 13, 8, 8, c.stroke);
      icon_fill_rect(c, 13, 13, 8, 8, c.stroke);
      return true;
    case 114:
      icon_line(c, 6, 6, 18, 18);
      icon_line(c, 18, 6, 6, 18);
      return true;
    case 115: icon_magnifier(c, 20); return true;
    case 116:
      for (const float y : {7.0f, 12.0f, 17.0f}) icon_line(c, 5, y, 19, y);
      return true;
    case 117:
      icon_padlock(c, kStatusGold);  // keeps its colour on a disabled button
      icon_accent_line(c, 15, 19, 21, 13);
      icon_accent_line(c, 15, 19, 21, 19);
      return true;
    case 118:
      icon_line(c, 3, 20, 12, 10);
      icon_line(c, 12, 10, 21, 18);
      icon_disc(c, 12, 10, 2, c.accent);
      return true;
    case 119:
      icon_line(c, 3, 16, 15, 4);
      // Both lines go 12 across and 12 up, so they stay parallel; change their ends together.
      icon_accent_line(c, 9, 20, 21, 8);
      return true;
    case 120:
      icon_line(c, 4, 20, 20, 20);
      icon_line(c, 8, 4, 8, 20);
      icon_polyline(c, {{8, 16}, {12, 16}, {12, 20}}, false, c.accent);
      return true;
    case 121:
      icon_accent_line(c, 4, 12, 20, 12);
      icon_dot(c, 4, 12);
      icon_dot(c, 20, 12);
      return true;
    case 122:
      icon_accent_line(c, 12, 4, 12, 20);
      icon_dot(c, 12, 4);
      icon_dot(c, 12, 20);
      return true;
    case 123:
      icon_circle(c, 10, 14, 6, c.stroke);
      // The line touches the circle at one point: centre y 14 less radius 6 is 8, and the dot
      // marks that point at x 10.
      icon_accent_line(c, 2, 8, 22, 8);
      icon_dot(c, 10, 8);
      return true;
    case 124:
      icon_circle(c, 12, 12, 8, c.stroke);
      icon_circle(c, 12, 12, 4, c.accent);
      return true;
    case 125:
      icon_line(c, 4, 8, 20, 8);
      icon_accent_line(c, 4, 16, 20, 16);
      return true;
    case 126:
      icon_padlock(c, kStatusGold);  // keeps its colour on a disabled button
      icon_dot(c, 18, 18);
      return true;
    case 127:
      // All three pieces lie on the line x + y = 23, so the dashed middle fills the gap without a
      // bend.
      icon_line(c, 2, 21, 9, 14);
      icon_line(c, 13, 10, 21, 2);
      icon_dashed_segment(c, 9, 14, 13, 10, c.accent);
      return true;
    case 128:
      icon_line(c, 2, 18, 10, 12);
      // The first control point lies 4 right and 3 up from the join, the same slope as the line's
      // 8 right and 6 up, so the curve continues the line without a kink.
      icon_polyline(c, cubic_bezier_points({10, 12}, {14, 9}, {18, 14}, {22, 4}, 0, 16), false, c.accent);
      icon_dot(c, 10, 12);
      return true;
    case 129:
      icon_polyline(c, {{9, 5}, {5, 5}, {5, 19}, {9, 19}}, false, c.stroke);
      icon_polyline(c, {{15, 5}, {19, 5}, {19, 19}, {15, 19}}, false, c.accent);
      icon_dashed_segment(c, 12, 2, 12, 22, c.stroke);
      return true;
    case 130:
      // Here the gold goes through icon_fixed with the canvas, whereas cases 117 and 126 hand it
      // over as it is.
      icon_padlock(c, icon_fixed(c, kStatusGold));
      icon_cross_badge(c, 18, 18, 3, c.accent2);
      return true;
    case 131:
      icon_frame(c, 2, 5, 22, 19, c.stroke);
      icon_text(c, 12, 12, "fx", 10, c.stroke);
      return true;
    case 132:
      icon_ruler(c);
      // The shaft stops 3 units short of each arrow tip at 2 and 22, which keeps its square end
      // from showing past the point.
      icon_accent_line(c, 5, 4, 19, 4);
      icon_arrowhead(c, 2, 4, -1, 0, c.accent);
      icon_arrowhead(c, 22, 4, 1, 0, c.accent);
      return true;
    case 133:
      // The distance between two picked points: an arrow from one dot to the other.
      icon_ruler(c);
      icon_accent_line(c, 8, 19, 16, 19);
      icon_arrowhead(c, 5, 19, -1, 0, c.accent);
      icon_arrowhead(c, 19, 19, 1, 0, c.accent);
      icon_dot(c, 3, 19);
      icon_dot(c, 21, 19);
      return true;
    case 134:
      icon_polyline(c, {{3, 6}, {19, 3}, {21, 19}, {5, 21}}, true, c.accent);
      icon_text(c, 12, 12, "A", 9, c.stroke);
      return true;
    case 135:
      for (const float y : {6.0f, 12.0f, 18.0f}) {
        icon_disc(c, 5, y, 1.3f, c.stroke);
        icon_line(c, 9, y, 20, y);
      }
      return true;
    case 136:
      icon_frame(c, 3, 3, 21, 21, c.stroke);
      icon_accent_line(c, 12, 7, 12, 17);
      icon_accent_line(c, 7, 12, 17, 12);
      return true;
    case 137:
      icon_frame(c, 3, 3, 14, 14, c.stroke);
      icon_cursor_badge(c, c.accent);
      return true;
    case 138:
      icon_polyline(c, {{3, 4}, {21, 4}, {14, 12}, {14, 19}, {10, 21}, {10, 12}}, true, c.stroke);
      icon_polyline(c, {{19, 12}, {16, 16.5f}, {19.5f, 16.5f}, {16.5f, 21.5f}}, false, c.accent2);
      return true;
    case 139:
      icon_frame(c, 2, 4, 17, 16, c.stroke);
      icon_polyline(c, {{2, 14}, {7, 9}, {10, 12}, {12, 10}, {17, 14}}, false, c.stroke);
      icon_plus_badge(c, 18, 18, c.accent);
      return true;
    case 140: icon_app_logo(c); return true;
    case 141:
      icon_sparkle(c, 11, 13, 8.5f, c.accent);
      icon_sparkle(c, 19, 5, 3.5f, c.accent2);
      return true;
    case 142:
      icon_circle(c, 12, 12, 8, c.accent);
      icon_line(c, 4, 12, 20, 12);
      icon_dot(c, 4, 12);
      icon_dot(c, 20, 12);
      return true;
    case 143:
      icon_circle(c, 12, 12, 8, c.accent);
      // The dots are the ends of a diameter at 45 degrees: 8 times 0.7071 is 5.66, giving 12 −
      // 5.66 = 6.34 and 12 + 5.66 = 17.66.
      icon_dot(c, 6.34f, 17.66f);
      icon_dot(c, 17.66f, 6.34f);
      return true;
    case 144:
      icon_circle(c, 12, 12, 8, c.accent);
      // Steps of 120 degrees from the top: 90 degrees gives (12, 4).
      for (const float a : {90.0f, 210.0f, 330.0f}) {
        const IconPoint p = icon_polar(12, 12, 8, a);
        icon_dot(c, p.x, p.y);
      }
      return true;
    case 145:
      icon_line(c, 3, 2, 3, 22);
      icon_line(c, 2, 20, 22, 20);
      // Tangent to both lines: 9 − 6 = 3 meets the upright and 14 + 6 = 20 meets the level one,
      // where the dots sit.
      icon_circle(c, 9, 14, 6, c.accent);
      icon_dot(c, 3, 14);
      icon_dot(c, 9, 20);
      return true;
    case 146:
      icon_polyline(c, {{2, 21}, {22, 21}, {12, 3}}, true, c.stroke);
      // The circle inscribed in the triangle. The area is 180 and half the perimeter about 30.59,
      // so the radius is 5.884 and the centre lies that far above the base, at 21 − 5.884 =
      // 15.116. Moving a corner means working out both again.
      icon_circle(c, 12, 15.116f, 5.884f, c.accent);
      return true;
    case 147:
      icon_polyline(c, upper_half_ellipse_points(), false, c.accent);
      icon_dot(c, 21, 13);
      icon_dot(c, 3, 13);
      return true;
    case 148:
      icon_line(c, 2, 18, 8, 18);
      icon_line(c, 16, 6, 22, 6);
      // Each control point shares the y of its end point, 18 and 6, so the curve leaves and
      // arrives level and joins the two lines smoothly.
      icon_polyline(c, cubic_bezier_points({8, 18}, {13, 18}, {11, 6}, {16, 6}, 0, 16), false, c.accent);
      return true;
    case 149:
      icon_arc(c, 12, 22, 10, 20, 160, c.stroke);
      for (const float a : {45.0f, 90.0f, 135.0f}) {
        const IconPoint p = icon_polar(12, 22, 10, a);
        // A 3-unit square centred on the arc; at 90 degrees the point is (12, 12) and the square
        // spans 10.5 to 13.5.
        icon_frame(c, p.x - 1.5f, p.y - 1.5f, p.x + 1.5f, p.y + 1.5f, c.accent);
      }
      return true;
    case 150:
      icon_arc(c, 4, 20, 16, 0, 90, c.stroke);
      // The last point lies on the arc at 60 degrees: 4 + 16 × 0.5 = 12 and 20 − 16 × 0.866 =
      // 6.14.
      icon_polyline(c, {{5, 19}, {9, 15}, {10, 17.5f}, {12, 6.14f}}, false, c.accent);
      // The direction is the last segment's own difference, 12 − 10 and 6.14 − 17.5, so the head
      // follows the line; change it along with those points.
      icon_arrowhead(c, 12, 6.14f, 2, -11.36f, c.accent);
      return true;
    case 151:
      status_clipboard(c);
      icon_fill_rect(c, 7, 8, 10, 11, c.paper);
      icon_frame(c, 7, 8, 17, 19, c.stroke);
      icon_line(c, 9, 12, 15, 12);
      icon_line(c, 9, 15, 15, 15);
      return true;
    case 152:
      status_clipboard(c);
      icon_block_cube(c, 9, 10, 0.6f, c.accent);
      return true;
    case 153:
      icon_sheet(c, 3, 3, 11, 14, c.stroke);
      // Paper hides the back sheet's lines where the front one overlaps it, so it must come
      // between the two. The paper colour is not faded for a disabled icon and still covers there.
      icon_fill_rect(c, 9, 8, 12, 14, c.paper);
      icon_sheet(c, 9, 8, 12, 14, c.accent);
      return true;
    case 154:
      icon_circle(c, 7, 18, 3, c.stroke);
      icon_circle(c, 17, 18, 3, c.stroke);
      // Each blade starts on the rim of its ring: 1.5 across and 2.6 up from the centre is a
      // distance of 3, the radius.
      icon_line(c, 8.5f, 15.4f, 16, 3);
      icon_line(c, 15.5f, 15.4f, 8, 3);
      return true;
    case 155:
      icon_block_cube(c, 1, 3, 1, c.stroke);
      icon_text(c, 19, 5, "A", 8, c.accent);
      icon_pencil_badge(c, c.accent2);
      return true;
    case 156:
      icon_block_cube(c, 1, 3, 1, c.stroke);
      icon_refresh_badge(c, 18, 17, 4.5f, c.accent);
      return true;
    case 157:
      icon_block_cube(c, 1, 3, 1, c.stroke);
      icon_eye(c, 17, 18, 5.5f, c.accent, false);
      return true;
    case 158:
      icon_block_cube(c, 1, 3, 1, c.stroke);
      for (const float y : {15.0f, 18.5f, 22.0f}) icon_accent_line(c, 15, y, 22, y);
      return true;
    case 159:
      icon_block_cube(c, 1, 3, 0.9f, c.stroke);
      // Stopping 2.1 units short on both axes leaves about 3 units along the diagonal, the same
      // gap as on the ruler arrows.
      icon_accent_line(c, 14, 14, 19.9f, 19.9f);
      icon_arrowhead(c, 22, 22, 1, 1, c.accent);
      return true;
    case 160:
      icon_block_cube(c, 1, 3, 1, c.stroke);
      icon_disc(c, 18, 18, 2, c.accent2);
      icon_cross_badge(c, 18, 18, 2.5f, c.stroke);
      return true;
    case 161:
      icon_frame(c, 3, 3, 15, 15, c.stroke);
      // The tint is translucent, so the back square's corner still shows through it.
      icon_fill_rect(c, 9, 9, 12, 12, icon_tint(c.accent, 0.55f));
      icon_frame(c, 9, 9, 21, 21, c.accent);
      return true;
    case 162:
      icon_magnifier(c, 20);
      icon_arc_arrow(c, 10, 10, 3.5f, 160, -90, c.accent);
      return true;
    case 163: status_viewports(c); return true;
    case 164:
      icon_window(c);
      icon_fill_rect(c, 2.8f, 7.8f, 18.4f, 3.2f, icon_tint(c.accent, 0.7f));
      return true;
    case 165:
      icon_window(c);
      icon_line(c, 7, 7, 7, 20);
      // Both 2-unit squares stay left of the divider at x 7.
      icon_frame(c, 3.5f, 9, 5.5f, 11, c.accent);
      icon_frame(c, 3.5f, 13, 5.5f, 15, c.accent);
      return true;
    default: return false;
  }
}

}  // namespace quodra::ui
