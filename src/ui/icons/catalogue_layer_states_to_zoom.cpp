// Icons 265 to 294: the ribbon's layer states, the arc methods, and the ellipse, viewport
// and zoom variants.
#include "ui/icons/layer_state_icons.h"

#include <cmath>

#include "ui/icons/command_icon.h"
#include "ui/icons/icon_catalogue.h"
#include "ui/icons/icon_motifs.h"

namespace quodra::ui {
namespace {

// The same yellow as kBulbLit in the other catalogue, but a separate constant; for the two to
// match, both must be changed.
constexpr Rgba kStateSun{0xf5, 0xd0, 0x3b, 255};
constexpr Rgba kStateSunEdge{0x9a, 0x7a, 0x10, 255};

// The stack with the bulb or padlock of another icon at 20/24 of the size above it.
void states_stack_with(const IconCanvas& c, std::uint16_t id) {
  // The stack goes first so that the borrowed icon lies on top of it where the two overlap.
  icon_small_layer_stack(c);
  draw_command_icon_at(c, id, 6, -3, 20);
}

void states_three_sheets(const IconCanvas& c, bool all_lit) {
  const Rgba lit = icon_fixed(c, kStateSun), edge = icon_fixed(c, kStateSunEdge);
  // The sheets are painted from the bottom up. Each spans 8 units in height but sits only 5 above
  // the one before, so its fill hides the back corner of the sheet below; in reverse order the
  // lower sheets would cover the upper ones. The top sheet is lit in either case, and all_lit
  // decides about the other two.
  icon_filled_sheet(c, {2, 17}, {12, 13}, {22, 17}, {12, 21}, all_lit ? lit : c.paper, all_lit ? edge : c.stroke);
  icon_filled_sheet(c, {2, 12}, {12, 8}, {22, 12}, {12, 16}, all_lit ? lit : c.paper, all_lit ? edge : c.stroke);
  icon_filled_sheet(c, {2, 7}, {12, 3}, {22, 7}, {12, 11}, lit, edge);
}

void states_viewports(const IconCanvas& c, int panes) {
  icon_frame(c, 3, 4, 21, 20, c.stroke);
  // The tint marks one pane and keeps 0.8 units away from the frame and the dividers. One pane
  // reaches 20.2 by 19.2, two or three give a left half of full height, and four give only the
  // upper left quarter, down to 11.2.
  const float right = panes == 1 ? 20.2f : 11.2f, bottom = panes == 4 ? 11.2f : 19.2f;
  icon_fill_rect(c, 3.8f, 4.8f, right - 3.8f, bottom - 4.8f, icon_tint(c.accent, 0.55f));
  if (panes >= 2) icon_line(c, 12, 4, 12, 20);
  if (panes == 3) icon_line(c, 12, 12, 21, 12);
  if (panes == 4) icon_line(c, 3, 12, 21, 12);
}

void states_ellipse(const IconCanvas& c) { icon_polyline(c, wide_ellipse_points(), true, c.accent); }

}  // namespace

// The numbers are ids from the other catalogue: 89 is the unlit bulb, 90 the closed padlock and 91
// the open one. Renumbering those pictures would change these three icons as well.
void paint_layer_off_icon(const IconCanvas& c) { states_stack_with(c, 89); }
void paint_layer_lock_icon(const IconCanvas& c) { states_stack_with(c, 90); }
void paint_layer_unlock_icon(const IconCanvas& c) { states_stack_with(c, 91); }

namespace {

// The badge above the stack has a 24-unit grid of its own over the square from icon grid
// point (6, -3), 20 units wide; this is one of its points on the icon's grid.
IconPoint badge_point(float x, float y) { return {6 + x * 20 / 24, -3 + y * 20 / 24}; }

}  // namespace

void paint_layer_freeze_icon(const IconCanvas& c) {
  icon_small_layer_stack(c);
  // An axis with a V near each end, and the same turned by 60 degrees either way.
  constexpr IconPoint arm[5][2] = {{{12, 3}, {12, 21}},
                                   {{9.3f, 4.35f}, {12, 6.6f}},
                                   {{14.7f, 4.35f}, {12, 6.6f}},
                                   {{9.3f, 19.65f}, {12, 17.4f}},
                                   {{14.7f, 19.65f}, {12, 17.4f}}};
  // Each arm passes right through the centre, so three turns give all six branches, with 15
  // segments in total.
  for (const float deg : {0.0f, 60.0f, -60.0f}) {
    const float cs = std::cos(deg * kIconDegree), sn = std::sin(deg * kIconDegree);
    const auto turned = [&](IconPoint q) {
      const float dx = q.x - 12, dy = q.y - 12;
      // The point is turned about the badge's own centre (12, 12) before it is moved to the icon's
      // grid, where that centre becomes (16, 7). At 60 degrees the arm's top (12, 3) turns to
      // about (19.8, 7.5) and lands near (22.5, 3.25).
      return badge_point(12 + dx * cs - dy * sn, 12 + dx * sn + dy * cs);
    };
    for (const auto& seg : arm) {
      const IconPoint a = turned(seg[0]), b = turned(seg[1]);
      icon_segment(c, a.x, a.y, b.x, b.y, c.stroke, c.stroke_width);
    }
  }
}

void paint_layer_current_icon(const IconCanvas& c) {
  icon_small_layer_stack(c);
  const float width = 1.5f * c.stroke_width;
  // Written as a negated test so that a NaN width is turned away along with zero and negative
  // ones. The stack is already painted by then and remains.
  if (!(width > 0)) return;
  // A lighter green on the dark themes, whose icon strokes are light.
  const Rgba green = c.light_ink ? Rgba{111, 224, 111, 255} : Rgba{31, 147, 60, 255};
  icon_polyline_width(c, {badge_point(4, 12.5f), badge_point(10, 18.5f), badge_point(21, 6)}, icon_fixed(c, green),
                      width);
}

void paint_layer_previous_icon(const IconCanvas& c) {
  icon_small_layer_stack(c);
  const float width = 1.2f * c.stroke_width;
  // badge_point maps points but not lengths, so these figures are already converted: centre (13,
  // 13) becomes (16.833, 7.833) and radius 7 becomes 7 * 20 / 24 = 5.833. The width test covers
  // the arc alone; the filled arrowhead is drawn whatever the width.
  if (width > 0) icon_arc_n(c, 16.833f, 7.833f, 5.833f, 160, -60, 22, c.stroke, width);
  icon_fill_triangle(c, badge_point(5.5f, 17), badge_point(5.3143044f, 13.694623f), badge_point(7.9140396f, 14.734517f),
                     c.stroke);
}

bool draw_layer_state_to_zoom_icons(const IconCanvas& c, int id) {
  switch (id) {
    case 265: paint_layer_off_icon(c); return true;
    case 266: states_three_sheets(c, false); return true;
    case 267: paint_layer_freeze_icon(c); return true;
    case 268: paint_layer_lock_icon(c); return true;
    case 269: paint_layer_current_icon(c); return true;
    case 270: paint_layer_previous_icon(c); return true;
    case 271: states_three_sheets(c, true); return true;
    case 272: paint_layer_unlock_icon(c); return true;
    // Icons 273 and 279 name the same three points and differ only in their order, so the order in
    // the list matters. The last argument is 0 where three points are named and non-zero where
    // fewer are.
    case 273: draw_arc_method_icon(c, {ArcPoint::Start, ArcPoint::Centre, ArcPoint::End}, 0); return true;
    case 274: draw_arc_method_icon(c, {ArcPoint::Start, ArcPoint::Centre}, 1); return true;
    case 275: draw_arc_method_icon(c, {ArcPoint::Start, ArcPoint::Centre}, 2); return true;
    case 276: draw_arc_method_icon(c, {ArcPoint::Start, ArcPoint::End}, 1); return true;
    case 277: draw_arc_method_icon(c, {ArcPoint::Start, ArcPoint::End}, 3); return true;
    case 278: draw_arc_method_icon(c, {ArcPoint::Start, ArcPoint::End}, 4); return true;
    case 279: draw_arc_method_icon(c, {ArcPoint::Centre, ArcPoint::Start, ArcPoint::End}, 0); return true;
    case 280: draw_arc_method_icon(c, {ArcPoint::Centre, ArcPoint::Start}, 1); return true;
    case 281: draw_arc_method_icon(c, {ArcPoint::Centre, ArcPoint::Start}, 2); return true;
    case 282: draw_arc_method_icon(c, {ArcPoint::Start}, 5); return true;
    case 283:
      states_ellipse(c);
      // The larger accent2 disc marks the ellipse's centre here and its left end in icon 284; the
      // two small discs are the same in both.
      icon_disc(c, 12, 12, 2, c.accent2);
      icon_disc(c, 21, 12, 1.6f, c.stroke);
      icon_disc(c, 12, 7, 1.6f, c.stroke);
      return true;
    case 284:
      states_ellipse(c);
      icon_disc(c, 3, 12, 2, c.accent2);
      icon_disc(c, 21, 12, 1.6f, c.stroke);
      icon_disc(c, 12, 7, 1.6f, c.stroke);
      return true;
    case 285:
    case 286:
    case 287:
    // The pane count comes from the id, 285 giving 1 and 288 giving 4, so these four ids must stay
    // consecutive and in this order.
    case 288: states_viewports(c, id - 284); return true;
    case 289:
      // Icons 289 to 294 share this magnifier. The arrows, frame, signs and circle laid over it
      // are all centred on (10, 10), so they have to move with the lens.
      icon_magnifier(c, 20.5f);
      icon_accent_line(c, 10, 8, 10, 12);
      icon_arrowhead(c, 10, 6, 0, -1, c.accent);
      icon_arrowhead(c, 10, 14, 0, 1, c.accent);
      return true;
    case 290:
      icon_magnifier(c, 20.5f);
      icon_dashed_rect(c, 1.5f, 1.5f, 17, 17, c.accent);
      return true;
    case 291:
      icon_magnifier(c, 20.5f);
      icon_frame(c, 1.5f, 1.5f, 18.5f, 18.5f, c.accent);
      return true;
    case 292:
      icon_magnifier(c, 20.5f);
      icon_segment(c, 7, 10, 13, 10, c.accent2, c.stroke_width);
      icon_segment(c, 10, 7, 10, 13, c.accent2, c.stroke_width);
      return true;
    case 293:
      icon_magnifier(c, 20.5f);
      icon_segment(c, 7, 10, 13, 10, c.accent2, c.stroke_width);
      return true;
    case 294:
      icon_magnifier(c, 20.5f);
      icon_circle(c, 10, 10, 2.5f, c.accent);
      return true;
    default: return false;
  }
}

}  // namespace quodra::ui
