// Linear and aligned dimensions: measurement, extension lines, the fit of text and
// arrowheads, text placement, the dimension line, its leader and its jog.
#include "render/dim/dim_linear_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/dim/dim_text.h"

namespace quodra::render {

using geom::Vec2;

namespace {

// Stands for "no limit" on a side of the line frame whose half is not suppressed.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Half the length a tw by th text box covers along the unit direction u, with t the text's own
// direction. A box 10 wide and 2 high gives 5 when t runs along u and 1 when it stands across it.
double half_extent(Vec2 u, Vec2 t, double tw, double th) {
  return 0.5 * (std::abs(geom::dot(u, t)) * tw + std::abs(geom::cross(u, t)) * th);
}

}  // namespace

// Draws a to b whole, or in two pieces around text that sits in the line. The layout's frame, text
// position and half_along must be set before the call, and a must come before b along u.
void draw_dim_line_with_gap(const LinearLayout& l, const DimMetrics& m, DimGraphics& g, Vec2 a, Vec2 b) {
  const bool over_ext = l.text_just >= 3 && l.has_text && !l.user_text_pos;
  if (!l.text_in_line || !l.has_text || l.text_outside || over_ext || l.user_text_pos) {
    clip_dim_segment(l.frame, g, a, b);
    return;
  }
  const Vec2 d1 = l.frame.d1, u = l.frame.u, p = l.text_position;
  const double half = l.half_along + m.gap;
  // Positions are distances from d1 along u. With a at 3, b at 97, the text centred at 50 and a
  // half of 12, the pieces run 3 to 38 and 62 to 97; a piece without length is dropped.
  const double ts = geom::dot((p - u * half) - d1, u), te = geom::dot((p + u * half) - d1, u);
  const double ta = geom::dot(a - d1, u), tb = geom::dot(b - d1, u);
  if (ts > ta + 1e-9) clip_dim_segment(l.frame, g, a, d1 + u * ts);
  if (te < tb - 1e-9) clip_dim_segment(l.frame, g, d1 + u * te, b);
}

// text_position is also an input: for a user-placed text its incoming value is kept as the
// position. The steps depend on their order, since the fit decides the final angle, the angle the
// position, and the position the gap in the line.
void layout_linear_dimension(const DimMetrics& m, DimGraphics& g, double& text_angle, Vec2& text_position) {
  const doc::Dimension& dim = m.dimension;
  const doc::DimStyle& s = m.style;
  const double a = m.arrow_size, h = m.text_height, gap = m.gap;
  LinearLayout l;
  l.p13 = dim.p13.xy();
  l.p14 = dim.p14.xy();
  l.user_text_pos = dim.user_text_pos;
  const Vec2 def = dim.defpt.xy();

  // 1. Direction.
  Vec2 dir;
  if (const auto* lin = std::get_if<doc::DimKind::Linear>(&dim.kind.v)) {
    dir = {std::cos(lin->rotation), std::sin(lin->rotation)};
  } else {
    const double len = geom::length(l.p14 - l.p13);
    dir = len > 1e-9 ? (l.p14 - l.p13) / len : Vec2{};
  }
  if (!geom::is_finite(dir) || (dir.x == 0 && dir.y == 0)) dir = {1, 0};

  // 2. Dimension-line points, along the oblique angle when it is not parallel to the line.
  bool oblique = false;
  Vec2 o_dir;
  if (dim.marks.oblique) {
    const double c = std::cos(*dim.marks.oblique), sn = std::sin(*dim.marks.oblique);
    o_dir = {c, sn};
    // This is the sine of the angle between the two directions, up to sign. It is also the divisor
    // in onto_line, so a nearly parallel oblique must be refused here.
    oblique = std::isfinite(c) && std::isfinite(sn) && std::abs(dir.y * c - dir.x * sn) > 1e-6;
  }
  auto onto_line = [&](Vec2 q) {
    // Slides q along the oblique direction until it meets the line through def.
    if (oblique) return q + o_dir * (geom::cross(def - q, dir) / geom::cross(o_dir, dir));
    return def + dir * geom::dot(q - def, dir);
  };
  l.d1 = onto_line(l.p13);
  l.d2 = onto_line(l.p14);

  // 3. Measurement and text.
  const double measured = std::abs(geom::dot(l.p14 - l.p13, dir));
  g.text = format_dimension_text(measured, dim, s, "");
  g.measurement = measured;
  l.length = geom::length(l.d2 - l.d1);
  const double L = l.length;

  // 4. Extension lines.
  if (!s.suppress_ext1) push_ext_polyline_opt(g, extension_line_points(l.p13, l.d1, s, m.scale), false);
  if (!s.suppress_ext2) push_ext_polyline_opt(g, extension_line_points(l.p14, l.d2, s, m.scale), true);

  // 5. Line direction and text size.
  Vec2 u = L > 1e-9 ? (l.d2 - l.d1) / L : Vec2{};
  // Coincident line ends give no direction of their own, so the measuring direction stands in.
  // Otherwise u always runs from d1 to d2 and may oppose dir.
  if (!geom::is_finite(u) || (u.x == 0 && u.y == 0)) u = dir;
  l.u = u;
  l.v = {-u.y, u.x};
  const Vec2 v = l.v;
  const auto [tw, th] = measure_dim_text(m, g.text);
  l.text_width = tw;
  l.text_height = th;
  l.has_text = tw > 0;
  l.text_just = std::min<int>(s.text_just, 4);

  // 6. Room for the arrowheads.
  l.no_room_arrows = arrows_need_no_room(m);
  l.arrow_room = l.no_room_arrows ? 0.0 : a;
  const bool arrows_fit = l.no_room_arrows || 2 * a + 1e-9 < L;

  // 7, 8. First text angle and the half extent along the line.
  const bool rotated = std::isfinite(dim.text_rotation) && dim.text_rotation != 0;
  const double line_angle = readable_angle(std::atan2(u.y, u.x));
  const double first_angle = rotated ? dim.text_rotation : s.text_inside_horizontal ? 0.0 : line_angle;
  l.text_in_line = s.text_above == 0 && !(std::isfinite(s.text_vertical_pos) && std::abs(s.text_vertical_pos) >= 0.7);
  double half = half_extent(u, {std::cos(first_angle), std::sin(first_angle)}, tw, th);
  if (l.text_in_line) half += gap;

  // 9. Fit.
  bool text_outside = false, arrows_inside = true;
  // Without text to fit between the extension lines, only the arrowheads' own room matters.
  if (tw <= 0 || s.text_just > 2 || dim.user_text_pos) {
    arrows_inside = arrows_fit;
  } else if (2 * l.arrow_room + 2 * half <= L) {
  } else if (s.text_inside) {
    arrows_inside = false;
  } else {
    // Keeps the text inside if it fits without the arrowheads, otherwise sends both out. With
    // arrowheads of 2.5 and a half of 6, a length of 17 holds everything, 14 only the text, and 11
    // neither.
    auto as_one = [&] {
      if (2 * half <= L) {
        arrows_inside = false;
      } else {
        text_outside = true;
        arrows_inside = false;
      }
    };
    switch (s.fit) {
      case 0: text_outside = true; arrows_inside = false; break;
      case 1: as_one(); break;
      case 2: text_outside = true; arrows_inside = arrows_fit; break;
      default:
        if (arrows_fit) {
          text_outside = true;
          arrows_inside = true;
        } else {
          as_one();
        }
    }
  }
  l.text_outside = text_outside;
  l.arrows_inside = arrows_inside;
  l.text_moved = text_outside && s.text_move != 0;
  l.outside_arrows_drawn = !arrows_inside && !s.suppress_outside_arrows;

  // 10. Final angle and half extent.
  double theta = rotated ? dim.text_rotation
                 : text_outside ? (s.text_outside_horizontal ? 0.0 : line_angle)
                                : first_angle;
  Vec2 t{std::cos(theta), std::sin(theta)}, tp{-std::sin(theta), std::cos(theta)};
  const double half2 = half_extent(u, t, tw, th);
  l.half_along = half2;

  // 11. Base point on the line.
  const double tick_or_arrow = std::isnan(m.tick_size) ? a : std::max(a, m.tick_size);
  const Vec2 mid = safe_midpoint(l.d1, l.d2);
  Vec2 base = mid;
  if (!text_outside) {
    // Distance from the line end to the text centre. An arrow size of 2.5 that needs room, a gap
    // of 1 and a half extent of 5 give 11.
    const double in = l.arrow_room + a + gap + half2;
    if (l.text_just == 1) base = l.d1 + u * in;
    else if (l.text_just == 2) base = l.d2 - u * in;
  } else {
    base = l.d2 + u * (2 * tick_or_arrow + gap + half2);
  }

  // 12. Normals.
  const Vec2 n = geom::cross(u, def - l.p13) >= 0 ? v : -v;
  Vec2 w;
  // w is the side above the text as it reads, whichever way u runs. For horizontal text it points
  // up, or left when the line is vertical.
  if (std::abs(theta) >= 1e-12) w = geom::dot(u, t) >= 0 ? v : -v;
  else w = (std::abs(u.x) <= 1e-9 ? u.y > 0 : u.x > 0) ? v : -v;

  // 13. Vertical offset.
  auto lift = [&](Vec2 dirn, double height_share) {
    // Moves the centre far enough for the box to clear the line at any text angle. With a share of
    // 0.5, a 10 by 2 text and a gap of 1, that is 2 along the line and 6 across it.
    return dirn * (height_share * th * std::abs(geom::dot(dirn, tp)) + 0.5 * tw * std::abs(geom::dot(dirn, t)) + gap);
  };
  Vec2 off;
  switch (s.text_above) {
    case 0: off = w * ((std::isfinite(s.text_vertical_pos) ? s.text_vertical_pos : 0.0) * h); break;
    case 1: off = lift(w, 0.6); break;
    case 2: off = lift(n, 0.5); break;
    case 4: off = -lift(w, 0.5); break;
    default: off = lift(w, 0.5); break;
  }

  // 14, 15. Text position.
  Vec2 pos;
  // The text runs along its extension line, past that line's end and on the outer side of it. This
  // replaces the angle found above; half_along keeps its earlier value, which is not used for a
  // gap in this case.
  if (l.text_just >= 3 && l.has_text && !dim.user_text_pos) {
    const bool first = l.text_just == 3;
    const Vec2 b = first ? l.d1 : l.d2, q = first ? l.p13 : l.p14;
    const double len = geom::length(b - q);
    Vec2 e = len > 1e-9 ? (b - q) / len : n;
    if (e.x == 0 && e.y == 0) e = n;
    theta = readable_angle(std::atan2(e.y, e.x));
    t = {std::cos(theta), std::sin(theta)};
    tp = {-std::sin(theta), std::cos(theta)};
    pos = b + e * (0.5 * tw + s.ext_extend * m.scale + gap) + (first ? -u : u) * (0.5 * th + gap);
  } else if (dim.user_text_pos) {
    pos = text_position;
  } else if (!l.text_moved) {
    pos = base + off;
  } else {
    const double perp = 0.5 * th * std::abs(geom::dot(n, tp)) + 0.5 * tw * std::abs(geom::dot(n, t)) + gap;
    const double k = 2 * tick_or_arrow + perp;
    // With text_move 1 the text's near edge starts at the line's middle, where the leader begins;
    // otherwise the text is centred over the middle and stands farther off by perp.
    pos = s.text_move == 1 ? mid + u * half2 + n * k : mid + n * (perp + k);
  }
  l.text_position = pos;
  l.text_angle = theta;

  // 16. Dimension line and arrowheads.
  const double ext = l.no_room_arrows ? s.dim_line_extend * m.scale : 0.0;
  // The limits are distances from d1 along u, so suppressing one half stops the line at L / 2.
  l.frame = {l.d1, u, s.suppress_dim1 ? L / 2 : -kInf, s.suppress_dim2 ? L / 2 : kInf};
  if (arrows_inside) {
    // The value add_arrowhead returns pulls the line's end in from its point, while ext pushes it
    // out.
    const double t1 = s.suppress_dim1 ? 0.0 : add_arrowhead(m, g, m.arrow1, l.d1, -u);
    const double t2 = s.suppress_dim2 ? 0.0 : add_arrowhead(m, g, m.arrow2, l.d2, u);
    draw_dim_line_with_gap(l, m, g, l.d1 + u * (t1 - ext), l.d2 + u * (ext - t2));
  } else if (l.outside_arrows_drawn) {
    // Outside arrowheads point back at the measured span, so their directions are the reverse of
    // the inside ones, and each gets a tail of two arrow sizes.
    if (!s.suppress_dim1) add_arrowhead(m, g, m.arrow1, l.d1, u);
    if (!s.suppress_dim2) add_arrowhead(m, g, m.arrow2, l.d2, -u);
    clip_dim_segment(l.frame, g, l.d1 - u * (2 * a), l.d1);
    clip_dim_segment(l.frame, g, l.d2, l.d2 + u * (2 * a));
    if (s.force_line_inside) draw_dim_line_with_gap(l, m, g, l.d1, l.d2);
  } else if (s.force_line_inside) {
    draw_dim_line_with_gap(l, m, g, l.d1, l.d2);
  }
  if (text_outside) {
    const Vec2 from = l.outside_arrows_drawn ? l.d2 + u * (2 * a) : l.d2;
    // Taking off the vertical offset gives the text's place on the line, and the run stops a gap
    // before its near edge. For moved text the run is negative and nothing is drawn.
    const double run = geom::dot((pos - off) - u * (half2 + gap) - from, u);
    if (run > 0) clip_dim_segment(l.frame, g, from, from + u * run);
  }

  // 17. Leader to a moved text.
  if (s.text_move == 1 && l.has_text && (l.text_moved || dim.user_text_pos)) {
    if (std::abs(geom::dot(pos - mid, v)) > 0.5 * th + gap + 1e-9) {
      // Picks the end of the text that faces the line's middle, so the leader does not cross the
      // text.
      const double sigma = geom::dot(mid - pos, t) < 0 ? -1.0 : 1.0;
      push_dim_polyline(g, {mid, pos + t * (sigma * (gap + 0.5 * tw))});
    }
  }

  // 18. Jog.
  if (dim.marks.jog_line) {
    const Vec2 p = l.d1 + u * geom::dot(dim.marks.jog_line->xy() - l.d1, u);
    const double r = 0.75 * h;
    if (r > 0 && geom::is_finite(p)) {
      // The cut comes after the lines are drawn and before the zigzag is added, so that it opens
      // the line but not the jog. A text height of 4 gives r = 3 and a jog 6 long.
      cut_graphics_at_point(g, p, r, 0);
      push_dim_polyline(g, {p - u * r, p - u * (0.25 * r) + v * r, p + u * (0.25 * r) - v * r, p + u * r});
    }
  }

  text_angle = theta;
  text_position = pos;
}

}  // namespace quodra::render
