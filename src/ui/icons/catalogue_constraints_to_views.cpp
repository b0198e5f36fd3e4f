// Icons 166 to 264: dimensional constraints, editing, layer tools, groups and selection,
// references and data, text and dimension editing, styles, annotation scales, and the
// view, interface, file and output pictures.
#include <cmath>

#include "ui/icons/command_icon.h"
#include "ui/icons/icon_catalogue.h"
#include "ui/icons/icon_motifs.h"

namespace quodra::ui {
namespace {

// Literal colours in this file pass through icon_fixed before they are drawn; the other parts use
// the canvas's own stroke and accent colours.
constexpr Rgba kViewsGold{0xe6, 0xb4, 0x3c, 255};
constexpr Rgba kViewsSun{0xf5, 0xd0, 0x3b, 255};

// The padlock of a constrained dimension, small in the lower right.
void views_constraint_lock(const IconCanvas& c) {
  const Rgba gold = icon_fixed(c, kViewsGold);
  // The body spans x 16 to 21.5, so the arc's centre at 18.75 is its middle, and y 17.5 is its top
  // edge. Move the body and the arc together.
  icon_fill_rect(c, 16, 17.5f, 5.5f, 4.5f, gold);
  icon_arc_n(c, 18.75f, 17.5f, 1.8f, 0, 180, 18, gold, c.stroke_width);
}

// The lines stand at x 4 and 20; the callers draw their dimension lines at y 8 between exactly
// these two, so a change here must be carried over there.
void views_extension_lines(const IconCanvas& c) {
  icon_line(c, 4, 18, 4, 5);
  icon_line(c, 20, 18, 20, 5);
}

// The band is filled after the window, so it lies over it. The y and h arguments are a top edge
// and a height: 16 and 3.2 cover y 16 to 19.2.
void views_window_band(const IconCanvas& c, float y, float h) {
  icon_window(c);
  icon_fill_rect(c, 2.8f, y, 18.4f, h, icon_tint(c.accent, 0.7f));
}

}  // namespace

// Draws the picture for one id and returns true, or draws nothing and returns false for an id
// outside 166 to 264. Coordinates are in icon units with y growing downwards, and later shapes
// cover earlier ones, so badges come last. Ids passed to draw_command_icon are all below 166, so a
// borrowed picture is never one of this switch's own cases.
bool draw_constraint_to_view_icons(const IconCanvas& c, int id) {
  switch (id) {
    case 166:
    case 171:
      draw_command_icon(c, 62);
      views_constraint_lock(c);
      return true;
    case 167:
      draw_command_icon(c, 63);
      views_constraint_lock(c);
      return true;
    case 168:
    case 169:
    case 170:
      // The three ids map in order onto 64, 65 and 66 (168 - 104 = 64), so they can share this
      // branch only while both runs stay consecutive.
      draw_command_icon(c, static_cast<std::uint16_t>(id - 104));
      views_constraint_lock(c);
      return true;
    case 172:
      icon_line(c, 18, 4, 5, 4);
      icon_line(c, 18, 20, 5, 20);
      icon_accent_line(c, 8, 4, 8, 20);
      icon_arrowhead(c, 8, 4, 0, -1, c.accent);
      icon_arrowhead(c, 8, 20, 0, 1, c.accent);
      views_constraint_lock(c);
      return true;
    case 173:
      icon_polyline(c, {{3, 19}, {7, 4}, {16, 22}, {21, 5}}, false, icon_tint(c.stroke, 0.6f));
      // The curve uses the same four points as the faded polygon under it. It touches only the
      // first and last; halfway along it is at (11.625, 12.75). The points are written out three
      // times and must agree.
      icon_polyline(c, cubic_bezier_points({3, 19}, {7, 4}, {16, 22}, {21, 5}, 0, 16), false, c.accent);
      for (const IconPoint p : {IconPoint{3, 19}, IconPoint{7, 4}, IconPoint{16, 22}, IconPoint{21, 5}})
        icon_dot(c, p.x, p.y);
      return true;
    case 174:
      icon_accent_line(c, 3, 12, 21, 12);
      // The line is 18 units long, so ticks every 4.5 units divide it into four equal parts.
      for (const float x : {7.5f, 12.0f, 16.5f}) icon_line(c, x, 9, x, 15);
      return true;
    case 175:
      icon_accent_line(c, 3, 18, 21, 6);
      // The dot is the line's midpoint: (3 + 21) / 2 = 12 and (18 + 6) / 2 = 12.
      icon_dot(c, 12, 12);
      return true;
    case 176:
      draw_command_icon(c, 23);
      icon_pencil_badge(c, c.accent2);
      return true;
    case 177:
      draw_command_icon(c, 29);
      icon_pencil_badge(c, c.accent2);
      return true;
    case 178:
      // icon_frame takes two opposite corners, unlike icon_fill_rect, which takes a corner and a
      // size. Both frames end at y 12, where the accent line runs along their lower edges.
      icon_frame(c, 3, 6, 9, 12, c.stroke);
      icon_frame(c, 14, 6, 20, 12, c.stroke);
      icon_accent_line(c, 2, 12, 22, 12);
      return true;
    case 179:
      // The shaft stops 2.5 units short of the arrow's tip at x 21, leaving the head to finish the
      // line. Other arrows in this switch leave a similar gap.
      icon_line(c, 3, 8, 18.5f, 8);
      icon_arrowhead(c, 21, 8, 1, 0, c.stroke);
      icon_accent_line(c, 5.5f, 16, 21, 16);
      icon_arrowhead(c, 3, 16, -1, 0, c.accent);
      return true;
    case 180:
      icon_line(c, 3, 7, 21, 7);
      icon_line(c, 3, 10, 21, 10);
      icon_cross_badge(c, 17, 18, 3.5f, c.accent2);
      return true;
    case 181:
      icon_layer_pair(c);
      icon_circle(c, 18, 17, 3, c.accent);
      icon_disc(c, 18, 17, 1.4f, c.accent);
      return true;
    case 182: {
      icon_layer_pair(c);
      const Rgba gold = icon_fixed(c, kViewsGold);
      icon_fill_rect(c, 15.5f, 17.5f, 5, 4, gold);
      icon_arc_n(c, 18, 15.5f, 1.6f, 0, 180, 18, gold, c.stroke_width);
      // Joins the arc's left end, 18 - 1.6 = 16.4, to the top of the body at y 17.5. The right end
      // gets no such line, so the lock looks open.
      icon_segment(c, 16.4f, 15.5f, 16.4f, 17.5f, gold, c.stroke_width);
      return true;
    }
    case 183:
      icon_layer_pair(c);
      icon_disc(c, 18, 17, 2.5f, icon_fixed(c, kViewsSun));
      return true;
    case 184: {
      icon_layer_pair(c);
      const Rgba sun = icon_fixed(c, kViewsSun);
      icon_disc(c, 18, 17, 1.8f, sun);
      // Eight rays 45 degrees apart run from radius 2.6 to 3.8, which leaves a gap of 0.8 around
      // the disc of radius 1.8.
      for (int k = 0; k < 8; ++k) {
        const IconPoint a = icon_polar(18, 17, 2.6f, 45.0f * static_cast<float>(k));
        const IconPoint b = icon_polar(18, 17, 3.8f, 45.0f * static_cast<float>(k));
        icon_segment(c, a.x, a.y, b.x, b.y, sun, c.stroke_width);
      }
      return true;
    }
    case 185:
      icon_layer_pair(c);
      // Shaft and tip lie on one diagonal, x + y = 35: 14 + 21, 19.9 + 15.1 and 22 + 13.
      icon_accent_line(c, 14, 21, 19.9f, 15.1f);
      icon_arrowhead(c, 22, 13, 1, -1, c.accent);
      return true;
    case 186:
      icon_layer_pair(c);
      icon_check_badge(c, 18, 17, c.accent);
      return true;
    case 187:
      icon_layer_pair(c);
      icon_cross_badge(c, 18, 17, 3, c.accent2);
      return true;
    case 188:
    case 189:
      icon_frame(c, 6, 9, 11, 14, c.stroke);
      icon_circle(c, 15, 14, 3.5f, c.stroke);
      // The two ids share the frame and circle; the dashed rectangle is all that tells them apart.
      if (id == 188) icon_dashed_rect(c, 2, 2, 20, 20, c.accent);
      return true;
    case 190:
      icon_frame(c, 6, 6, 11, 11, c.stroke);
      icon_dashed_rect(c, 2, 2, 20, 20, c.accent);
      icon_pencil_badge(c, c.accent2);
      return true;
    case 191:
      icon_dashed_rect(c, 2, 2, 20, 20, c.accent);
      icon_cursor_badge(c, c.stroke);
      return true;
    case 192:
      icon_circle(c, 8, 8, 2.5f, c.accent);
      icon_accent_line(c, 12, 16, 18, 10);
      icon_frame(c, 5, 14, 9, 18, c.accent);
      icon_dashed_rect(c, 2, 2, 20, 20, c.stroke);
      return true;
    case 193:
      icon_line(c, 4, 3, 4, 20);
      icon_line(c, 4, 20, 22, 20);
      icon_dashed_leader(c, 4, 9, c.stroke);
      icon_dashed_leader(c, 15, 20, c.stroke);
      // The disc takes its y from the first leader's point (4, 9) on the vertical line and its x
      // from the second's (15, 20) on the horizontal one, so the three move together.
      icon_disc(c, 15, 9, 2, c.accent2);
      return true;
    case 194:
      icon_line(c, 7, 3, 6, 15);
      icon_line(c, 12, 3, 11, 15);
      icon_line(c, 3, 7, 15, 7);
      icon_line(c, 3, 11, 15, 11);
      icon_circle(c, 16, 16, 4, c.accent);
      // The circle's edge on this diagonal is at 16 + 4 × 0.707 = 18.83, so the handle starts just
      // outside it at 19.
      icon_accent_line(c, 19, 19, 22, 22);
      return true;
    case 195:
      icon_disc(c, 6, 6, 1.2f, c.stroke);
      icon_line(c, 15, 6, 21, 6);
      icon_line(c, 18, 3, 18, 9);
      icon_cross_badge(c, 6, 18, 2.5f, c.stroke);
      icon_circle(c, 18, 18, 2.5f, c.stroke);
      icon_disc(c, 18, 18, 0.8f, c.stroke);
      return true;
    case 196:
      icon_frame(c, 5, 2, 19, 22, c.stroke);
      icon_fill_rect(c, 7, 4, 10, 4, icon_tint(c.accent, 0.7f));
      // Nine discs 3.5 units apart, centred on x 12 like the frame from 5 to 19.
      for (const float x : {8.5f, 12.0f, 15.5f})
        for (const float y : {11.5f, 15.0f, 18.5f}) icon_disc(c, x, y, 0.9f, c.stroke);
      return true;
    case 197:
      icon_document(c, c.stroke);
      icon_link_badge(c, 17, 16, c.accent);
      return true;
    case 198:
      icon_document(c, c.stroke);
      icon_pencil_badge(c, c.accent2);
      return true;
    case 199:
      icon_block_cube(c, 1, 3, 1, c.stroke);
      icon_link_badge(c, 17, 16, c.accent);
      return true;
    case 200:
      icon_folder(c);
      icon_link_badge(c, 17, 16, c.accent);
      return true;
    case 201:
      icon_frame(c, 2, 2, 9, 9, c.stroke);
      icon_frame(c, 2, 12, 9, 19, c.stroke);
      icon_link_badge(c, 17, 16, c.accent);
      return true;
    case 202:
    // Id 247 shares this picture, which is why it does not appear in its numeric place further
    // down.
    case 247:
      icon_document(c, c.stroke);
      icon_check_badge(c, 17, 17, c.accent);
      return true;
    case 203:
      icon_document(c, c.stroke);
      icon_cross_badge(c, 17, 17, 3.5f, c.accent2);
      return true;
    case 204:
      icon_document(c, c.stroke);
      icon_plus_badge(c, 17, 17, c.accent);
      return true;
    case 205:
      icon_document(c, c.stroke);
      icon_minus_badge(c, 17, 17, c.accent);
      return true;
    case 206: icon_link_badge(c, 12, 11, c.accent); return true;
    case 207:
      icon_link_badge(c, 12, 11, c.accent);
      icon_refresh_badge(c, 18, 18, 4, c.stroke);
      return true;
    case 208:
      draw_command_icon(c, 40);
      icon_accent_line(c, 13, 13, 19.9f, 19.9f);
      icon_arrowhead(c, 22, 22, 1, 1, c.accent);
      return true;
    case 209:
      icon_text(c, 9, 10, "A", 14, c.stroke);
      icon_pencil_badge(c, c.accent2);
      return true;
    case 210:
      icon_text(c, 8, 12, "A", 14, c.stroke);
      icon_text(c, 17, 14, "a", 10, c.accent);
      return true;
    case 211:
      icon_line(c, 4, 21, 4, 4);
      icon_line(c, 20, 21, 20, 4);
      icon_dimension_line(c, 4, 20, 6);
      icon_dimension_line(c, 4, 20, 16);
      // Stays between the dimension lines at y 6 and 16, clear of both by 2 units.
      icon_accent_line(c, 12, 8, 12, 14);
      return true;
    case 212:
      views_extension_lines(c);
      icon_accent_line(c, 4, 8, 10, 8);
      icon_accent_line(c, 14, 8, 20, 8);
      icon_arrowhead(c, 4, 8, -1, 0, c.accent);
      icon_arrowhead(c, 20, 8, 1, 0, c.accent);
      // The slash passes through (12, 8), the middle of the gap left between x 10 and 14.
      icon_line(c, 14, 2, 10, 14);
      return true;
    case 213:
      draw_command_icon(c, 62);
      icon_link_badge(c, 18, 18, c.accent2);
      return true;
    case 214:
      views_extension_lines(c);
      // The zigzag is symmetric about (12, 8), the middle of the span between the extension lines.
      icon_polyline(c, {{4, 8}, {10, 8}, {11.5f, 5.5f}, {12.5f, 10.5f}, {14, 8}, {20, 8}}, false, c.accent);
      icon_arrowhead(c, 4, 8, -1, 0, c.accent);
      icon_arrowhead(c, 20, 8, 1, 0, c.accent);
      return true;
    case 215:
      icon_line(c, 4, 18, 8, 5);
      icon_line(c, 16, 18, 20, 5);
      // The ends are where the slanted lines cross y 8: 4 + 4 × 10 / 13 = 7.08, and 16 more units
      // along, 19.08. Changing the slant or the height means working them out again.
      icon_dimension_line(c, 7.08f, 19.08f, 8);
      return true;
    case 216:
      draw_command_icon(c, 62);
      icon_text(c, 18, 18, "\xe2\x88\xa0", 9, c.accent2);
      return true;
    case 217:
      draw_command_icon(c, 62);
      icon_pencil_badge(c, c.accent2);
      return true;
    case 218:
      draw_command_icon(c, 62);
      icon_refresh_badge(c, 18, 18, 4, c.accent2);
      return true;
    case 219:
      draw_command_icon(c, 62);
      icon_ellipse(c, 12, 14.5f, 6, 3.2f, c.accent2);
      return true;
    case 220:
      draw_command_icon(c, 62);
      icon_style_square(c);
      return true;
    case 221:
      icon_frame(c, 2, 7, 22, 17, c.stroke);
      icon_line(c, 8, 7, 8, 17);
      icon_line(c, 15, 7, 15, 17);
      // Centred in the first cell, x 2 to 8; the cross reaches half a unit beyond the circle's
      // radius of 2.
      icon_circle(c, 5, 12, 2, c.accent);
      icon_accent_line(c, 2.5f, 12, 7.5f, 12);
      icon_accent_line(c, 5, 9.5f, 5, 14.5f);
      icon_line(c, 9.5f, 12, 13.5f, 12);
      icon_line(c, 17, 12, 20, 12);
      return true;
    case 222:
      icon_circle(c, 12, 12, 8, c.stroke);
      icon_accent_line(c, 9, 12, 15, 12);
      icon_accent_line(c, 12, 9, 12, 15);
      // The four outer ticks run from 2 to 5 units in from the icon's edge, so each crosses the
      // circle, whose rim is at 4.
      icon_accent_line(c, 2, 12, 5, 12);
      icon_accent_line(c, 19, 12, 22, 12);
      icon_accent_line(c, 12, 2, 12, 5);
      icon_accent_line(c, 12, 19, 12, 22);
      return true;
    case 223:
      icon_line(c, 4, 3, 4, 21);
      icon_line(c, 20, 3, 20, 21);
      icon_dashed_segment(c, 12, 2, 12, 22, c.accent);
      return true;
    case 224:
      icon_frame(c, 14, 4, 22, 10, c.stroke);
      for (const IconPoint from : {IconPoint{3, 20}, IconPoint{9, 21}, IconPoint{2, 12}}) {
        icon_accent_line(c, from.x, from.y, 14, 7);
        // All leaders meet at (14, 7), the middle of the frame's left edge. The direction is the
        // start minus that point, so each head points away from the frame: (3, 20) gives (-11,
        // 13).
        icon_arrowhead(c, from.x, from.y, from.x - 14, from.y - 7, c.accent);
      }
      return true;
    case 225:
      draw_command_icon(c, 72);
      icon_style_square(c);
      return true;
    case 226:
      draw_command_icon(c, 40);
      icon_style_square(c);
      return true;
    case 227:
      icon_frame(c, 2, 6, 22, 18, c.stroke);
      icon_text(c, 12, 12, "1:1", 9, c.stroke);
      return true;
    case 228:
      icon_annotation_triangle(c);
      for (const float y : {14.0f, 18.0f, 22.0f}) icon_accent_line(c, 15, y, 22, y);
      return true;
    case 229:
      icon_annotation_triangle(c);
      icon_plus_badge(c, 18, 18, c.accent);
      return true;
    case 230:
      icon_annotation_triangle(c);
      icon_minus_badge(c, 18, 18, c.accent);
      return true;
    case 231:
      icon_annotation_triangle(c);
      icon_refresh_badge(c, 18, 18, 4, c.accent);
      return true;
    case 232:
      icon_annotation_triangle(c);
      icon_accent_line(c, 19, 22, 19, 15);
      icon_arrowhead(c, 19, 12, 0, -1, c.accent);
      return true;
    case 233: icon_eye(c, 12, 12, 9, c.stroke, false); return true;
    case 234: icon_eye(c, 12, 12, 9, c.stroke, true); return true;
    case 235:
      icon_padlock(c, icon_fixed(c, kViewsGold));
      icon_cross_badge(c, 18, 18, 3.5f, c.accent2);
      return true;
    case 236: {
      // These axis colours are literals, so the picture does not follow the canvas's accent
      // colours.
      const Rgba red = icon_fixed(c, {0xe0, 0x4a, 0x4a, 255}), green = icon_fixed(c, {0x4c, 0xc2, 0x5c, 255});
      icon_segment(c, 4, 20, 19.5f, 20, red, c.stroke_width);
      icon_arrowhead(c, 22, 20, 1, 0, red);
      icon_segment(c, 4, 20, 4, 4.5f, green, c.stroke_width);
      icon_arrowhead(c, 4, 2, 0, -1, green);
      return true;
    }
    case 237:
      // The filled top face comes first so that the cube's outline is drawn over it.
      icon_fill_polygon(c, {{12, 4}, {20, 8}, {12, 12}, {4, 8}}, c.accent);
      icon_block_cube(c, 4, 3, 1, c.stroke);
      return true;
    case 238:
      icon_frame(c, 2, 8, 18, 19, c.stroke);
      icon_circle(c, 10, 13.5f, 3.5f, c.accent);
      icon_polyline(c, {{18, 11}, {22, 8}, {22, 19}, {18, 16}}, true, c.stroke);
      // Left open because both ends rest on the frame's top edge at y 8; the side shape above it
      // has to be closed.
      icon_polyline(c, {{5, 8}, {5, 6}, {10, 6}, {10, 8}}, false, c.stroke);
      return true;
    case 239: icon_arc_arrow(c, 12, 12, 8, 60, 330, c.stroke); return true;
    case 240:
      icon_frame(c, 2, 6, 22, 18, c.stroke);
      icon_text(c, 9, 12, ">_", 9, c.accent);
      return true;
    case 241:
      icon_document(c, c.stroke);
      icon_text(c, 10.5f, 13, ">_", 8, c.accent);
      return true;
    case 242:
      icon_fill_rect(c, 2, 4, 7, 4, icon_tint(c.stroke, 0.6f));
      icon_polyline(c, {{9, 8}, {9, 4}, {15, 4}, {15, 8}}, false, c.stroke);
      icon_frame(c, 2, 8, 22, 20, c.stroke);
      return true;
    case 243: views_window_band(c, 16, 3.2f); return true;
    case 244: views_window_band(c, 7.8f, 3); return true;
    case 245:
      icon_document(c, c.stroke);
      icon_text(c, 10.5f, 13, "( )", 9, c.accent);
      return true;
    case 246:
      // The handle ends about on the head's upper edge, which passes y 12.1 at x 12.
      icon_line(c, 18, 2, 12, 12);
      icon_polyline(c, {{8, 11}, {15, 13}, {13, 21}, {4, 18}}, true, c.stroke);
      icon_accent_line(c, 7, 17, 6, 20);
      icon_accent_line(c, 10, 18, 9.5f, 21);
      return true;
    case 248:
      icon_document(c, c.stroke);
      icon_refresh_badge(c, 11.5f, 14, 4, c.accent);
      return true;
    case 249:
      icon_ruler(c);
      icon_text(c, 12, 19, "mm", 7, c.accent);
      return true;
    case 250:
      icon_frame(c, 2, 6, 22, 18, c.stroke);
      icon_text(c, 10, 12, "ab", 9, c.stroke);
      icon_accent_line(c, 16, 8, 16, 16);
      return true;
    case 251:
      for (const float y : {6.0f, 12.0f, 18.0f}) icon_line(c, 3, y, 21, y);
      // Each disc's y must match one of the lines drawn by the loop; only the x positions are
      // free.
      icon_disc(c, 8, 6, 2, c.accent);
      icon_disc(c, 15, 12, 2, c.accent);
      icon_disc(c, 11, 18, 2, c.accent);
      return true;
    case 252:
      draw_command_icon(c, 6);
      icon_circle(c, 18, 18, 3.5f, c.accent);
      icon_disc(c, 18, 18, 1.2f, c.accent);
      return true;
    case 253:
      // The widths are multiples of the icon's unit instead of c.stroke_width, so the three lines
      // keep their ratio of 0.8 to 1.8 to 2.8 at any icon size.
      icon_segment(c, 3, 5, 15, 5, c.stroke, 0.8f * icon_unit(c.rect));
      icon_segment(c, 3, 10, 15, 10, c.stroke, 1.8f * icon_unit(c.rect));
      icon_segment(c, 3, 15, 15, 15, c.stroke, 2.8f * icon_unit(c.rect));
      icon_polyline(c, {{20, 10}, {22, 12}, {16, 20}, {14, 21}, {14.5f, 18.5f}}, true, c.accent);
      return true;
    case 254:
      icon_document(c, c.stroke);
      icon_fill_rect(c, 2, 12, 17, 6, icon_fixed(c, {0xd2, 0x3f, 0x3f, 255}));
      // The text is placed by its centre: the band spans x 2 to 19 and y 12 to 18, so its middle
      // is (10.5, 15). It must follow the fill or the band would hide it.
      icon_text(c, 10.5f, 15, "PDF", 5, icon_fixed(c, {0xff, 0xff, 0xff, 255}));
      return true;
    case 255:
      icon_polyline(c, {{2, 5}, {12, 7}, {22, 5}, {22, 19}, {12, 21}, {2, 19}}, true, c.stroke);
      icon_line(c, 12, 7, 12, 21);
      return true;
    case 256: {
      constexpr Rgba quarters[4] = {
          {0xe0, 0x4a, 0x4a, 255}, {0xf5, 0xd0, 0x3b, 255}, {0x4c, 0xc2, 0x5c, 255}, {0x3d, 0x8b, 0xfd, 255}};
      for (int q = 0; q < 4; ++q) {
        // The four sectors start at 0, 90, 180 and 270 degrees. These points are already mapped
        // into the icon's rectangle, since the painter is called directly.
        std::vector<IconPoint> sector = icon_ring_points(c.rect, 90.0f * static_cast<float>(q), 0, 6);
        // The centre has to be mapped as well, and becomes the corner where the four sectors meet.
        sector.insert(sector.begin(), icon_map(c.rect, 12, 12));
        c.painter->fill_path(sector, icon_fixed(c, quarters[q]));
      }
      return true;
    }
    case 257:
      icon_dashed_segment(c, 3, 8, 21, 8, c.stroke);
      icon_line(c, 3, 16, 8, 16);
      icon_line(c, 12, 16, 17, 16);
      // Dashes of 5 units and dots alternate with a period of 9: dashes start at 3 and 12, dots
      // sit at 10 and 19.
      icon_disc(c, 10, 16, 0.7f, c.stroke);
      icon_disc(c, 19, 16, 0.7f, c.stroke);
      return true;
    case 258: {
      const Rgba white = icon_fixed(c, {0xff, 0xff, 0xff, 255});
      icon_sparkle(c, 11, 13, 8.5f, white);
      icon_sparkle(c, 19, 5, 3.5f, white);
      return true;
    }
    case 259:
      draw_command_icon(c, 35);
      icon_pencil_badge(c, c.accent2);
      return true;
    case 260:
      // Two by two frames of 5 units with a gap of 2: 3 to 8 and 10 to 15 both ways.
      for (const float x : {3.0f, 10.0f})
        for (const float y : {3.0f, 10.0f}) icon_frame(c, x, y, x + 5, y + 5, c.accent);
      icon_pencil_badge(c, c.accent2);
      return true;
    case 261:
      icon_sheet(c, 2, 2, 9, 11, c.stroke);
      // icon_sheet takes a corner and a size: this one reaches 12 + 10 = 22 and 11 + 11 = 22. The
      // arrow below follows y = x + 1 from the first sheet into it.
      icon_sheet(c, 12, 11, 10, 11, c.stroke);
      icon_frame(c, 4, 5, 8, 9, c.accent);
      icon_accent_line(c, 9, 10, 14.4f, 15.4f);
      icon_arrowhead(c, 16.5f, 17.5f, 1, 1, c.accent);
      return true;
    case 262: {
      IconPoint coil[61];
      // Sixty steps need 61 points, so the array size and this limit change together. At 15
      // degrees a step the coil makes 900 degrees, or two and a half turns.
      for (int k = 0; k <= 60; ++k) {
        const float t = 15.0f * static_cast<float>(k) * kIconDegree;
        // Each turn is an ellipse 7 units wide and 2 high in radius, raised 0.27 a step. The coil
        // runs from (19, 20) at k = 0 to (5, 3.8) at k = 60.
        coil[k] = {12 + 7 * std::cos(t), 20 - 0.27f * static_cast<float>(k) + 2 * std::sin(t)};
      }
      icon_polyline(c, coil, false, c.accent);
      return true;
    }
    case 263:
      icon_line(c, 4, 20, 4, 4);
      icon_line(c, 4, 20, 20, 20);
      icon_line(c, 4, 20, 1, 23);
      icon_polyline(c, {{6, 17}, {10, 9}, {15, 14}, {20, 5}}, false, c.accent);
      // The dots repeat the polyline's corners, so both lists must be edited together.
      for (const IconPoint p : {IconPoint{6, 17}, IconPoint{10, 9}, IconPoint{15, 14}, IconPoint{20, 5}})
        icon_dot(c, p.x, p.y);
      return true;
    case 264:
      icon_sheet(c, 2, 2, 12, 16, c.stroke);
      // Drawn second so that it lies over the first sheet where they overlap, x 9 to 14 and y 6 to
      // 18.
      icon_sheet(c, 9, 6, 12, 16, c.accent);
      icon_dot(c, 15, 15);
      return true;
    // The caller learns from false that nothing was drawn; a new case must return true itself.
    default: return false;
  }
}

}  // namespace quodra::ui
