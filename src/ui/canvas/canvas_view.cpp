/*
 * Converts points between three spaces: the canvas rectangle on screen, the drawing, and the frame
 * of a text being edited. Results depend on the arguments alone, so nothing is kept between calls.
 * Text frame points go through the drawing on their way to the screen, which leaves the view's
 * twist, scale and y flip to world_to_screen.
 */
#include "ui/canvas/canvas_view.h"

#include <cmath>
#include <limits>

namespace quodra::ui {

namespace {

// Filtering here lets callers compare with exactly 0.0 and skip the rotation, so an untwisted view
// picks up no rounding from sin and cos.
double twist_of(const CanvasTransform& t) { return std::isfinite(t.twist) ? t.twist : 0.0; }

ScreenPoint rect_center(const CanvasTransform& t) { return {(t.min_x + t.max_x) / 2.0f, (t.min_y + t.max_y) / 2.0f}; }

}  // namespace

// Undoes world_to_screen in reverse order: offset from the rectangle's centre, scale and y flip,
// then a turn by minus the twist. With an 800 by 600 canvas at scale 10 centred on (0, 0), the
// point (500, 300) gives (10, 0).
WorldPoint screen_to_world(const CanvasTransform& t, float x, float y) {
  const ScreenPoint e = rect_center(t);
  double u = double(x - e.x) / t.scale;
  double v = double(-(y - e.y)) / t.scale;
  if (const double a = twist_of(t); a != 0.0) {
    const double c = std::cos(a), s = std::sin(a);
    const double ru = u * c + v * s, rv = v * c - u * s;
    u = ru, v = rv;
  }
  return {t.center_x + u, t.center_y + v};
}

ScreenPoint world_to_screen(const CanvasTransform& t, double x, double y) {
  const ScreenPoint e = rect_center(t);
  double du = x - t.center_x, dv = y - t.center_y;
  if (const double a = twist_of(t); a != 0.0) {
    const double c = std::cos(a), s = std::sin(a);
    const double ru = du * c - dv * s, rv = dv * c + du * s;
    du = ru, dv = rv;
  }
  // Narrowed after the scaling and added in 32 bits, as the GPU painter places the same point.
  return {e.x + float(du * t.scale), e.y - float(dv * t.scale)};
}

render::Rect visible_world_rect(const CanvasTransform& t) {
  if (twist_of(t) == 0.0) {
    const ScreenPoint e = rect_center(t);
    // Screen y runs down, so the bottom edge max_y gives y0, the lower drawing y.
    const double x0 = t.center_x + (t.min_x - e.x) / t.scale, y0 = t.center_y - (t.max_y - e.y) / t.scale;
    const double x1 = t.center_x + (t.max_x - e.x) / t.scale, y1 = t.center_y - (t.min_y - e.y) / t.scale;
    return {std::fmin(x0, x1), std::fmin(y0, y1), std::fmax(x0, x1), std::fmax(y0, y1)};
  }
  constexpr double inf = std::numeric_limits<double>::infinity();
  render::Rect r{inf, inf, -inf, -inf};
  // Under a twist any corner can be the extreme one, so four are mapped. A quarter twist of 800 by
  // 600 points at scale 10 gives a box 60 wide and 80 high.
  for (const auto& [x, y] : {std::pair{t.min_x, t.min_y}, {t.max_x, t.min_y}, {t.max_x, t.max_y}, {t.min_x, t.max_y}}) {
    const WorldPoint w = screen_to_world(t, x, y);
    if (!std::isfinite(w.x) || !std::isfinite(w.y)) continue;
    r.min_x = std::fmin(r.min_x, w.x), r.min_y = std::fmin(r.min_y, w.y);
    r.max_x = std::fmax(r.max_x, w.x), r.max_y = std::fmax(r.max_y, w.y);
  }
  return r;
}

std::array<ScreenPoint, 4> world_quad_to_screen(const CanvasTransform& t, const std::array<geom::Vec2, 4>& quad) {
  std::array<ScreenPoint, 4> out;
  for (std::size_t i = 0; i < 4; ++i) out[i] = world_to_screen(t, quad[i].x, quad[i].y);
  return out;
}

geom::Vec2 text_frame_to_world(const TextFrameTransform& f, geom::Vec2 p) {
  const double u = f.x_scale * p.x + f.shear * p.y, v = f.y_scale * p.y;
  const double c = std::cos(f.angle), s = std::sin(f.angle);
  return {f.origin.x + u * c - v * s, f.origin.y + u * s + v * c};
}

// Reverses text_frame_to_world step by step. y has to be found first, because the shear share
// taken out of x depends on it.
geom::Vec2 world_to_text_frame(const TextFrameTransform& f, geom::Vec2 p) {
  const double c = std::cos(f.angle), s = std::sin(f.angle);
  const double dx = p.x - f.origin.x, dy = p.y - f.origin.y;
  const double u = dx * c + dy * s, v = dy * c - dx * s;
  if (f.x_scale == 0 || f.y_scale == 0) return {0, 0};
  const double y = v / f.y_scale;
  return {(u - f.shear * y) / f.x_scale, y};
}

// Mapping the two ends is enough: both transforms are affine, so a straight segment stays
// straight.
std::array<ScreenPoint, 2> text_frame_segment_to_screen(geom::Vec2 a, geom::Vec2 b, const CanvasTransform& t,
                                                        const TextFrameTransform& frame) {
  const geom::Vec2 p = text_frame_to_world(frame, a), q = text_frame_to_world(frame, b);
  return {world_to_screen(t, p.x, p.y), world_to_screen(t, q.x, q.y)};
}

std::array<ScreenPoint, 4> text_frame_quad_to_screen(const std::array<geom::Vec2, 4>& quad, const CanvasTransform& t,
                                                     const TextFrameTransform& frame) {
  std::array<geom::Vec2, 4> world;
  for (std::size_t i = 0; i < 4; ++i) world[i] = text_frame_to_world(frame, quad[i]);
  return world_quad_to_screen(t, world);
}

bool typed_text_unchanged(const TypedInputState& state) {
  return state.remembered && *state.remembered == state.buffer;
}

}  // namespace quodra::ui
