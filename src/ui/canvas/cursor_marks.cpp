/*
 * Turns pointer state into lists of plain screen shapes and, as a separate step, hands those lists
 * to ImGui. The builders take values and return a `MarkList`, so tests can inspect the shapes;
 * `paint_marks` is where a draw list comes in. World geometry first goes through `world_to_screen`
 * or the arc helpers, and the fixed offsets added afterwards are screen points with y growing
 * downward. No state is kept between calls. Painting order inside one list is set by the kind of
 * shape, so shapes that must overlap differently need separate lists.
 */
#include "ui/canvas/cursor_marks.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/snap/osnap_modes.h"
#include "engine/units/unit_format.h"
#include "ui/canvas/overlay_points.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"

namespace quodra::ui {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr Rgba kTipFill{255, 255, 225, 255}, kTipInk{0, 0, 0, 255};
constexpr Rgba kTooltipFill{244, 244, 244, 255}, kTooltipInk{32, 32, 32, 255};
// Tracking paths are dotted: one dot of this radius every kDotStep points.
constexpr float kDotRadius = 1.0f, kDotStep = 6.0f;

ScreenPoint at(float x, float y) { return {x, y}; }

// Strokes stay open unless `closed` is passed. The points are taken by value so that the braced
// lists built by callers are moved into the stroke.
void line(MarkList& m, std::vector<ScreenPoint> points, Rgba colour, float width, bool closed = false) {
  m.strokes.push_back({std::move(points), closed, colour, width});
}

// A rounded rectangle given by its outer edges, as a convex outline.
std::vector<ScreenPoint> rounded_rect(float x0, float y0, float x1, float y1, float r) {
  // The arc centres lie `r` inside the edges, so the finished outline reaches x0, y0, x1 and y1.
  // Their order, upper right first and then clockwise, is the one `rounded_rect_points` relies on
  // for its start angles.
  return rounded_rect_points({at(x1 - r, y0 + r), at(x1 - r, y1 - r), at(x0 + r, y1 - r), at(x0 + r, y0 + r)}, r);
}

// Dots every kDotStep points along a screen polyline, from its first point.
void dotted(MarkList& m, const std::vector<ScreenPoint>& points, Rgba colour) {
  float carry = 0;  // distance still to go before the next dot
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const ScreenPoint a = points[i], b = points[i + 1];
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    // A point that did not map to a finite position ends the path here, because a NaN or infinite
    // length would give meaningless dot positions.
    if (!std::isfinite(len)) return;
    float s = carry;
    // The spacing runs on across corners. With two segments of 10 points, the first gets dots at 0
    // and 6 and leaves a carry of 2, so the second gets dots at 2 and 8.
    for (; s <= len; s += kDotStep) {
      // A zero-length segment can still receive a dot when the carry is 0; t is then 0 so that
      // nothing is divided by zero.
      const float t = len > 0 ? s / len : 0;
      m.circles.push_back({at(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t), kDotRadius, true, colour, 1});
      // Bounds the work for a path that is hugely long on screen. The count covers the whole list,
      // so paths already dotted into `m` use up the same allowance.
      if (m.circles.size() > 100000) return;
    }
    carry = s - len;
  }
}

// The screen polyline of a path through the tracked point M, or nothing for a shape the
// display does not know.
std::vector<ScreenPoint> path_polyline(const CanvasTransform& view, const engine::TrackingPath& path, geom::Vec2 m,
                                       double length, bool partial) {
  auto screen = [&](geom::Vec2 p) { return world_to_screen(view, p.x, p.y); };
  // Partial display applies to straight paths alone and joins the path's origin to M, ignoring
  // `length`. Circles and ellipses fall through to their normal pieces below.
  if (partial && (std::holds_alternative<engine::TrackRay>(path.geometry) ||
                  std::holds_alternative<engine::TrackLine>(path.geometry)))
    return {screen(path.origin), screen(m)};
  if (const auto* r = std::get_if<engine::TrackRay>(&path.geometry)) {
    // How far M lies along the ray, limited so that the drawn part starts neither before the ray's
    // origin nor more than `length` behind M. With the origin at (0,0), M at (50,0) and length
    // 100, v is 50 and the path runs from 0 to 150. `std::clamp` needs length >= 0, which
    // `tracking_marks` ensures.
    const double v = std::clamp(geom::dot(m - r->origin, r->dir), 0.0, length);
    return {screen(m - r->dir * v), screen(m + r->dir * length)};
  }
  if (const auto* l = std::get_if<engine::TrackLine>(&path.geometry))
    return {screen(m - l->dir * length), screen(m + l->dir * length)};
  if (const auto* c = std::get_if<engine::TrackCircle>(&path.geometry)) {
    // Written as a negated comparison so that a NaN radius is rejected along with zero and
    // negative ones. The empty result makes `dotted` draw nothing.
    if (!(c->radius > 0)) return {};
    const double phi = cursor_piece_angle(std::atan2(m.y - c->center.y, m.x - c->center.x));
    return cursor_arc_piece_points(view, c->center, c->radius, phi, cursor_circle_half_sweep(c->radius, length));
  }
  if (const auto* e = std::get_if<engine::TrackEllipse>(&path.geometry)) {
    const double major = std::hypot(e->major.x, e->major.y);
    if (!(major > 0) || !(e->ratio > 0)) return {};
    // u is the unit vector along the major axis and w is u turned a quarter turn, which together
    // give the ellipse's own axes.
    const geom::Vec2 u = e->major * (1 / major), w{-u.y, u.x};
    const geom::Vec2 d = m - e->center;
    // This is the ellipse's parameter, not the plain direction from the centre to M: each
    // coordinate is divided by its own half axis before the angle is taken. For half axes 2 and 1,
    // a point at (1.414, 0.707) has parameter 45 degrees, although its direction is about 26.6
    // degrees.
    const double phi = cursor_piece_angle(std::atan2(geom::dot(d, w) / (major * e->ratio), geom::dot(d, u) / major));
    return cursor_ellipse_piece_points(view, e->center, e->major, e->ratio, phi,
                                       cursor_ellipse_half_sweep(e->major, e->ratio, length));
  }
  return {};
}

}  // namespace

void paint_marks(ImDrawList& draw, const MarkList& marks) {
  // One buffer serves every polygon and polyline. Each `convert` call overwrites it, so its
  // contents must be drawn before the next call.
  std::vector<ImVec2> points;
  auto convert = [&](const std::vector<ScreenPoint>& from) {
    points.clear();
    for (ScreenPoint p : from) points.push_back({p.x, p.y});
    return int(points.size());
  };
  for (const MarkFill& f : marks.fills)
    if (f.points.size() >= 3) {
      // The count is taken in its own statement because `convert` may reallocate the buffer.
      // Calling it among the arguments would leave its order relative to `points.data()`
      // unspecified.
      const int n = convert(f.points);
      draw.AddConvexPolyFilled(points.data(), n, packed(f.colour));
    }
  for (const MarkStroke& s : marks.strokes)
    if (s.points.size() >= 2) {
      const int n = convert(s.points);
      draw.AddPolyline(points.data(), n, packed(s.colour), s.closed ? ImDrawFlags_Closed : ImDrawFlags_None, s.width);
    }
  for (const MarkCircle& c : marks.circles) {
    // Tiny discs, such as the path dots, get 6 segments to keep their vertex count low; 0 lets
    // ImGui choose the number from the radius.
    if (c.filled)
      draw.AddCircleFilled({c.centre.x, c.centre.y}, c.radius, packed(c.colour), c.radius <= 1.5f ? 6 : 0);
    else
      draw.AddCircle({c.centre.x, c.centre.y}, c.radius, packed(c.colour), 0, c.width);
  }
  for (const MarkText& t : marks.texts) {
    ImFont* font = ImGui::GetFont();
    // The box can be sized only here, since the text's extent depends on the current ImGui font.
    // The huge maximum width and the wrap width of 0 keep the text from being cut or wrapped.
    const ImVec2 size = font->CalcTextSizeA(t.size, 1e9f, 0.0f, t.text.c_str());
    draw.AddRectFilled({t.box.x, t.box.y}, {t.box.x + size.x + t.grow.x, t.box.y + size.y + t.grow.y}, packed(t.fill),
                       2.0f);
    draw.AddText(font, t.size, {t.text_at.x, t.text_at.y}, packed(t.ink), t.text.c_str());
  }
}

MarkList crosshair_marks(const CrosshairParams& p) {
  MarkList m;
  // A view 800 points high at 5 percent gives arms of 40, while one 100 high would give 5 and is
  // raised to 12. `fmax` also yields 12 when the product is NaN.
  const float h = std::fmax(p.view_height * float(p.cursorsize) / 100.0f, 12.0f);
  const double box = p.pickbox * 1.5;
  // A box with a half size below 1 point is left out, and g is then 0, so the arms meet at the
  // centre. PICKBOX 3 gives a half size of 4.5.
  const bool box_shown = p.show_pick_box && std::isfinite(box) && box >= 1;
  const float g = box_shown ? float(box) : 0.0f;
  // Each angle that is not finite counts as 0, so one bad value does not spoil the other.
  const double a = (std::isfinite(p.snap_angle) ? p.snap_angle : 0.0) + (std::isfinite(p.twist) ? p.twist : 0.0);
  const double quarters = a / (kPi / 2);
  // Turning the cross by whole quarter turns maps it onto itself, so such angles can use exact
  // horizontal and vertical lines with no rounding from sine and cosine. The tolerance absorbs the
  // error of dividing by pi/2. The finiteness test catches a sum of two huge angles that
  // overflows. Isometric axes are not perpendicular, so they always take the other branch.
  const bool square = !p.isodraft && (!std::isfinite(quarters) || std::abs(quarters - std::round(quarters)) <= 1e-12);
  const float x = p.x, y = p.y;
  if (square) {
    line(m, {at(x - h, y), at(x - g, y)}, p.colour, 1);
    line(m, {at(x + g, y), at(x + h, y)}, p.colour, 1);
    line(m, {at(x, y - h), at(x, y - g)}, p.colour, 1);
    line(m, {at(x, y + g), at(x, y + h)}, p.colour, 1);
  } else {
    constexpr double deg = kPi / 180;
    std::pair<double, double> axes{0, kPi / 2};
    if (p.isodraft)
      axes = p.isoplane == 1 ? std::pair{30 * deg, 150 * deg}
             : p.isoplane == 2 ? std::pair{30 * deg, 90 * deg}
                               : std::pair{90 * deg, 150 * deg};
    for (double t : {axes.first + a, axes.second + a}) {
      // Sine is negated because angles grow counterclockwise while screen y grows downward.
      const float dx = float(std::cos(t)), dy = float(-std::sin(t));
      // Each axis yields two arms on opposite sides of the centre, both starting at the gap g, so
      // two axes make four strokes as in the square case.
      line(m, {at(x + dx * g, y + dy * g), at(x + dx * h, y + dy * h)}, p.colour, 1);
      line(m, {at(x - dx * g, y - dy * g), at(x - dx * h, y - dy * h)}, p.colour, 1);
    }
  }
  // The box stays aligned with the screen even when the arms are turned.
  if (box_shown) line(m, {at(x - g, y - g), at(x + g, y - g), at(x + g, y + g), at(x - g, y + g)}, p.colour, 1, true);
  return m;
}

std::array<MarkList, 2> cycling_badge_marks(float x, float y, Rgba fill, Rgba outline) {
  // Two lists are needed because `paint_marks` draws the fills of a list before its strokes. In a
  // single list the back square's outline would show on top of the front square's fill. Callers
  // have to paint element 0 before element 1.
  std::array<MarkList, 2> squares;
  if (!std::isfinite(x) || !std::isfinite(y)) return squares;
  // Two squares, the front one painted after the back one so that it covers its corner.
  for (int k = 0; k < 2; ++k) {
    const float x0 = x + 14 + 5 * k, y0 = y - 22 + 5 * k;
    squares[k].fills.push_back({rounded_rect(x0, y0, x0 + 9, y0 + 9, 1), fill});
    line(squares[k], rounded_rect(x0, y0, x0 + 9, y0 + 9, 1), outline, 1, true);
  }
  return squares;
}

std::vector<ScreenPoint> rounded_rect_points(const std::array<ScreenPoint, 4>& centres, float r) {
  // Float arithmetic throughout, so the outline is the same on every build.
  constexpr float kQuarter = 1.5707964f;
  std::vector<ScreenPoint> out;
  out.reserve(24);
  for (int k = 0; k < 4; ++k) {
    // Corner k starts at (k - 1) quarter turns: -90 degrees, which is straight up with y down, for
    // the upper right. Rising angles then run clockwise on screen.
    const float start = float(k - 1) * kQuarter;
    // Both ends of the arc are included, giving steps of 18 degrees. The straight edges arise from
    // joining the last point of one corner to the first of the next. With r = 0 the six points of
    // a corner coincide.
    for (int i = 0; i <= 5; ++i) {
      const float a = float(i) * kQuarter / 5.0f + start;
      out.push_back(at(centres[k].x + r * std::cos(a), centres[k].y + r * std::sin(a)));
    }
  }
  return out;
}

MarkList pan_hand_marks(float x, float y, Rgba colour, Rgba halo) {
  MarkList m;
  if (!std::isfinite(x) || !std::isfinite(y)) return m;
  struct Finger {
    float x0, y0, x1, y1, w;
  };
  // Offsets from the pointer, with y down, followed by the width value given to the segment. Four
  // entries are upright and the last slants out to the left.
  constexpr Finger fingers[] = {{-6.5f, -1, -6.5f, -17.25f, 1.5f},
                                {-2.17f, -1, -2.17f, -18.75f, 1.5f},
                                {2.17f, -1, 2.17f, -17.5f, 1.5f},
                                {6.5f, -1, 6.5f, -14.25f, 1.5f},
                                {-5, 4, -11.5f, -1.5f, 1.7f}};
  // The halo's palm is 1.5 larger than the hand's on each side, equal to the group's `growth`. Its
  // corner radius is larger by the same amount (5.5 against 4), so both palms share their corner
  // centres and the rim stays even around the corners.
  CapsuleGroup halo_group{.ready = MarkFill{rounded_rect(x - 9.5f, y - 8.25f, x + 9.5f, y + 8.25f, 5.5f), halo},
                          .growth = 1.5f,
                          .fill = halo};
  CapsuleGroup hand_group{.ready = MarkFill{rounded_rect(x - 8, y - 6.75f, x + 8, y + 6.75f, 4), colour},
                          .fill = colour};
  for (const Finger& f : fingers) {
    const CapsuleSegment stroke{at(x + f.x0, y + f.y0), at(x + f.x1, y + f.y1), f.w};
    halo_group.segments.push_back(stroke);
    hand_group.segments.push_back(stroke);
  }
  // Fills are painted in list order, so the halo group has to come first to lie beneath the hand.
  m.fills = capsule_shapes(halo_group, hand_group);
  return m;
}

SnapGlyph snap_glyph(std::uint32_t mode) {
  using namespace engine;
  // The whole value is compared rather than single bits, so a combination of modes matches no
  // case.
  switch (mode) {
    case kOsnapEnd: return SnapGlyph::Square;
    case kOsnapMid: return SnapGlyph::Triangle;
    case kOsnapCenter:
    case kOsnapGeometricCenter: return SnapGlyph::Circle;
    case kOsnapNode: return SnapGlyph::Node;
    case kOsnapQuadrant: return SnapGlyph::Diamond;
    case kOsnapIntersection: return SnapGlyph::Cross;
    case kOsnapApparent: return SnapGlyph::CrossSquare;
    case kOsnapInsertion: return SnapGlyph::Insertion;
    case kOsnapPerpendicular: return SnapGlyph::Perpendicular;
    case kOsnapTangent: return SnapGlyph::Tangent;
    default: return SnapGlyph::Hourglass;
  }
}

MarkList snap_marker_marks(float x, float y, std::uint32_t mode, std::string label, std::uint32_t autosnap,
                           float radius, Rgba colour) {
  MarkList m;
  const float r = radius;
  auto stroke = [&](std::vector<ScreenPoint> points, bool closed = false) { line(m, std::move(points), colour, 2, closed); };
  auto square = [&] { stroke({at(x - r, y - r), at(x + r, y - r), at(x + r, y + r), at(x - r, y + r)}, true); };
  auto diagonals = [&] {
    stroke({at(x - r, y - r), at(x + r, y + r)});
    stroke({at(x + r, y - r), at(x - r, y + r)});
  };
  auto circle = [&](float rr) { m.circles.push_back({at(x, y), rr, false, colour, 2}); };
  // The marker and the tip are tested separately, so either can appear without the other.
  if (autosnap & 1) {
    switch (snap_glyph(mode)) {
      case SnapGlyph::Square: square(); break;
      case SnapGlyph::Triangle: stroke({at(x, y - r), at(x + r, y + 0.8f * r), at(x - r, y + 0.8f * r)}, true); break;
      case SnapGlyph::Circle: circle(r); break;
      case SnapGlyph::Node:
        circle(r);
        diagonals();
        break;
      case SnapGlyph::Diamond: stroke({at(x, y - r), at(x + r, y), at(x, y + r), at(x - r, y)}, true); break;
      case SnapGlyph::Cross: diagonals(); break;
      case SnapGlyph::CrossSquare:
        diagonals();
        square();
        break;
      case SnapGlyph::Insertion:
        // The first point is repeated at the end, which closes the outline although the stroke is
        // marked open. The hourglass does the same.
        stroke({at(x - r, y - r), at(x, y - r), at(x, y), at(x + r, y), at(x + r, y + r), at(x - r, y + r),
                at(x - r, y - r)});
        break;
      case SnapGlyph::Perpendicular:
        stroke({at(x - r, y - r), at(x - r, y + r), at(x + r, y + r)});
        stroke({at(x - r, y), at(x, y), at(x, y + r)});
        break;
      case SnapGlyph::Tangent:
        // The circle is shrunk to leave room for the bar: with r = 5 its top is 4 above the point
        // and the bar is 5 above.
        circle(0.8f * r);
        stroke({at(x - r, y - r), at(x + r, y - r)});
        break;
      case SnapGlyph::Hourglass:
        stroke({at(x - r, y - r), at(x + r, y - r), at(x - r, y + r), at(x + r, y + r), at(x - r, y - r)});
        break;
    }
  }
  // The text starts 3 right of and 1 below the box corner, and `grow` is twice that, which leaves
  // equal margins on opposite sides.
  if ((autosnap & 4) && !label.empty())
    m.texts.push_back({std::string(tr(std::string_view(label))), at(x + 10, y + 10), at(6, 2), at(x + 13, y + 11),
                       kTipFill, kTipInk, 11.5f});
  return m;
}

std::vector<std::string> tracking_tooltip_lines(std::uint32_t autosnap,
                                                const std::optional<engine::TrackingResult>& tracking,
                                                std::span<const engine::TrackingTooltipText> entries) {
  std::vector<std::string> out;
  if (!(autosnap & 32) || !tracking) return out;
  // The label is translated, while distance and angle go in as the ready-made texts they are.
  for (const engine::TrackingTooltipText& e : entries)
    out.push_back(tr_fill("{name}: {distance} < {angle}",
                          {{"name", tr(std::string_view(e.label))}, {"distance", e.distance}, {"angle", e.angle}}));
  if (tracking->label) out.emplace_back(tr(std::string_view(*tracking->label)));
  return out;
}

std::vector<AcquiredMark> acquired_marks(const engine::TrackingState& state) {
  std::vector<AcquiredMark> out;
  for (const engine::AcquiredPoint& a : state.acquired)
    std::visit(
        [&](const auto& p) {
          using T = std::decay_t<decltype(p)>;
          // Apparent points are placed by `pick`, the others by `point`. The choice is made at
          // compile time, so a new alternative without a `point` member fails to compile until it
          // is handled here.
          if constexpr (std::is_same_v<T, engine::AcquiredApparent>)
            out.push_back({p.pick, false});
          else
            out.push_back({p.point, std::is_same_v<T, engine::AcquiredParallel>});
        },
        a);
  return out;
}

MarkList tracking_marks(const CanvasTransform& view, const std::vector<AcquiredMark>& acquired,
                        const std::optional<engine::TrackingResult>& tracking, double path_length,
                        std::uint8_t trackpath, const std::vector<std::string>& tooltip, Rgba colour) {
  MarkList m;
  for (const AcquiredMark& a : acquired) {
    const ScreenPoint p = world_to_screen(view, a.point.x, a.point.y);
    if (a.parallel) {
      line(m, {at(p.x - 5, p.y + 3), at(p.x - 1, p.y - 5)}, colour, 1);
      line(m, {at(p.x + 1, p.y + 3), at(p.x + 5, p.y - 5)}, colour, 1);
    } else {
      line(m, {at(p.x - 4, p.y), at(p.x + 4, p.y)}, colour, 1);
      line(m, {at(p.x, p.y - 4), at(p.x, p.y + 4)}, colour, 1);
    }
  }
  // Acquired points are drawn before this return, so they show even while nothing is being
  // tracked.
  if (!tracking) return m;
  // A length that is not finite or is negative becomes 0, which keeps the clamp in `path_polyline`
  // valid.
  const double length = std::isfinite(path_length) ? std::fmax(path_length, 0.0) : 0.0;
  for (const engine::TrackingPath& path : tracking->paths) {
    const bool polar = path.kind == engine::PathKind::Polar;
    // Values 0 and 1 show both kinds of path, 2 hides the polar ones and 3 or more hides both.
    // Value 1 also shortens straight paths that are not polar to end at the tracked point.
    const bool shown = polar ? trackpath <= 1 : trackpath <= 2;
    if (!shown) continue;
    dotted(m, path_polyline(view, path, tracking->point, length, !polar && trackpath == 1), colour);
  }
  const ScreenPoint q = world_to_screen(view, tracking->point.x, tracking->point.y);
  // A single path without a message gets no cross, and neither does a result with no path and no
  // message. The number of paths in the result decides, not the number shown, so the cross remains
  // when TRACKPATH hides them.
  const bool cross = tracking->paths.empty() ? tracking->label.has_value()
                                             : !(tracking->paths.size() == 1 && !tracking->label);
  if (cross) {
    line(m, {at(q.x - 4, q.y - 4), at(q.x + 4, q.y + 4)}, colour, 1);
    line(m, {at(q.x + 4, q.y - 4), at(q.x - 4, q.y + 4)}, colour, 1);
  }
  if (!tooltip.empty()) {
    std::string text;
    for (const std::string& l : tooltip) text += (text.empty() ? "" : ", ") + l;
    m.texts.push_back({std::move(text), at(q.x + 16, q.y + 18), at(8, 4), at(q.x + 20, q.y + 20), kTooltipFill,
                       kTooltipInk, 11.5f});
  }
  return m;
}

Rgba cursor_colour_over(Rgba under) {
  // The usual luma weights for red, green and blue, scaled to 0..1; alpha plays no part. For (80,
  // 87, 99) the result is about 0.34, so the light colour is returned.
  const double luminance = (0.299 * under.r + 0.587 * under.g + 0.114 * under.b) / 255.0;
  return luminance > 0.5 ? Rgba{32, 32, 32, 255} : Rgba{232, 232, 232, 255};
}

}  // namespace quodra::ui
