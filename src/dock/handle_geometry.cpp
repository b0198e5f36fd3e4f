/*
 * Turns pointer positions, key presses and rectangles into new rectangles and distances, keeping
 * no state between calls. A window resize takes two steps: start_resize records the start
 * rectangle and the pointer's offset from the grabbed edges, and resize_rect computes from that
 * record, not from the previous result, so rounding does not build up during a drag. The functions
 * for floated panels and drag ghosts find a corner from the grab point and leave the fitting to
 * fit_rect_in_bounds. Sensing and resizing answer unusable input with nullopt, while
 * fit_rect_in_bounds hands its rectangle back unchanged when the bounds are unusable.
 */
#include "dock/handle_geometry.h"

#include <algorithm>
#include <cmath>

namespace quodra::dock {

namespace {

constexpr float kMaxExtent = 1'000'000.0f;

bool finite(const ScreenRect& r) {
  return std::isfinite(r.min_x) && std::isfinite(r.min_y) && std::isfinite(r.max_x) && std::isfinite(r.max_y);
}
bool finite(ScreenPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Reflects about the middle of x0..x1. The old right edge gives the new left one, so the edges
// stay in order: between 0 and 200, 180..200 becomes 0..20.
ScreenRect mirrored(const ScreenRect& r, float x0, float x1) { return {x0 + x1 - r.max_x, r.min_y, x0 + x1 - r.min_x, r.max_y}; }

}  // namespace

std::optional<ScreenRect> handle_sense_area(const ScreenRect& rect, float margin, float step, bool vertical,
                                            const std::optional<HandleRange>& range) {
  if (!finite(rect) || !(rect.min_x < rect.max_x) || !(rect.min_y < rect.max_y)) return std::nullopt;
  if (!std::isfinite(margin) || margin < 0.0f || margin > 4096.0f) return std::nullopt;
  if (!std::isfinite(step) || !(step > 0.0f)) return std::nullopt;
  if (range && (!std::isfinite(range->value) || !std::isfinite(range->minimum) || !std::isfinite(range->maximum) ||
                range->minimum > range->maximum))
    return std::nullopt;
  ScreenRect area = rect;
  if (vertical) {
    area.min_y -= margin;
    area.max_y += margin;
  } else {
    area.min_x -= margin;
    area.max_x += margin;
  }
  if (!finite(area)) return std::nullopt;
  return area;
}

float handle_change(float pointer_delta, float layer_scale, HandleKeys keys, std::span<const HandleRequest> requests,
                    float step, const std::optional<HandleRange>& range, bool invert) {
  float change = pointer_delta;
  // A scale that is zero, negative or not finite leaves the movement undivided.
  if (std::isfinite(layer_scale) && layer_scale > 0.0f && layer_scale != 1.0f) change /= layer_scale;
  if (keys.toward_start) change -= step;
  if (keys.toward_end) change += step;
  float requested = 0.0f;
  for (const HandleRequest& r : requests) {
    switch (r.kind) {
      case HandleRequest::Kind::Increase: requested += step; break;
      case HandleRequest::Kind::Decrease: requested -= step; break;
      case HandleRequest::Kind::SetValue:
        // The distance to the clamped target replaces the steps summed so far and drops the
        // pointer and key movement, but later requests still add to it. At value 200 in 50..240
        // with step 8, a request for 250 gives 40, and an Increase after it makes 48.
        if (range && r.value && std::isfinite(*r.value)) {
          const double target = std::clamp(*r.value, double(range->minimum), double(range->maximum));
          requested = static_cast<float>(target - range->value);
          change = 0.0f;
        }
        break;
    }
  }
  const float total = change + (invert ? -requested : requested);
  return std::isfinite(total) ? total : 0.0f;
}

std::array<EdgeHandle, 8> edge_handles(const ScreenRect& w) {
  const float L = w.min_x, T = w.min_y, R = w.max_x, B = w.max_y;
  using std::max, std::min;
  // The edge strips are 4 points thick and start 12 points in, leaving room for the corners. On a
  // small window the insets can cross: at a width of 20 the bottom strip runs from 12 to 8, so
  // callers must expect rectangles with negative width or height.
  return {{
      {"resize", {max(R - 12, L), max(B - 12, T), R, B}, +1, +1},
      {"resize-left", {L, T + 12, min(L + 4, R), B - 12}, -1, 0},
      {"resize-right", {max(R - 4, L), T + 12, R, B - 12}, +1, 0},
      {"resize-bottom", {L + 12, max(B - 4, T), R - 12, B}, 0, +1},
      {"resize-bottom-left", {L, max(B - 12, T), min(L + 12, R), B}, -1, +1},
      {"resize-top", {min(L + 12, R), T, max(R - 12, L), min(T + 4, B)}, 0, -1},
      {"resize-top-left", {L, T, min(L + 12, R), min(T + 4, B)}, -1, -1},
      {"resize-top-right", {max(R - 12, L), T, R, min(T + 4, B)}, +1, -1},
  }};
}

std::pair<ScreenPoint, ScreenPoint> effective_size_limits(ScreenPoint smallest, ScreenPoint largest) {
  ScreenPoint lo{nan_max(smallest.x, 40.0f), nan_max(smallest.y, 38.0f)};
  // The largest size wins over the floor of 40 by 38, because resize_rect refuses a smallest size
  // above the largest. A largest width of 30 lowers the smallest to 30.
  if (largest.x < lo.x) lo.x = largest.x;
  if (largest.y < lo.y) lo.y = largest.y;
  return {lo, largest};
}

std::optional<ResizeAnchor> start_resize(const ScreenRect& r, ScreenPoint p, int dx, int dy) {
  if (!finite(r) || !finite(p) || !(r.min_x < r.max_x) || !(r.min_y < r.max_y)) return std::nullopt;
  if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || (dx == 0 && dy == 0)) return std::nullopt;
  // Keeping the offset stops the edge from jumping to the pointer: a press at 102 on a left edge
  // at 100 stores 2, and a pointer at 52 later puts the edge at 50. On an axis with direction 0
  // the offset is stored but moves nothing.
  return ResizeAnchor{r, {p.x - (dx < 0 ? r.min_x : r.max_x), p.y - (dy < 0 ? r.min_y : r.max_y)}, dx, dy};
}

std::optional<ScreenRect> resize_rect(const ResizeAnchor& a, ScreenPoint p, const ScreenRect& b, ScreenPoint lo_size,
                                      ScreenPoint hi_size) {
  const ScreenRect& s = a.start;
  if (!finite(p) || !finite(b) || !(b.width() > 0) || !(b.height() > 0)) return std::nullopt;
  if (!finite(lo_size) || !finite(hi_size) || !(lo_size.x > 0) || !(lo_size.y > 0) || lo_size.x > hi_size.x ||
      lo_size.y > hi_size.y)
    return std::nullopt;
  // A start below the smallest size is refused, but one above the largest is not; its moved edge
  // is then clamped to the largest size.
  if (s.min_x < b.min_x || s.min_y < b.min_y || s.max_x > b.max_x || s.max_y > b.max_y || s.width() < lo_size.x ||
      s.height() < lo_size.y)
    return std::nullopt;
  const float x = p.x - a.grab.x, y = p.y - a.grab.y;
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  ScreenRect out = s;
  // One axis: the moved edge between the limits the opposite edge, the sizes and the
  // bounds allow.
  auto edge = [](int d, float v, float lo_edge, float hi_edge, float b_lo, float b_hi, float w, float W, float& moved_lo,
                 float& moved_hi) {
    if (d < 0) {
      const float lo = std::max(b_lo, hi_edge - W), hi = hi_edge - w;
      // std::clamp needs lo <= hi, so an empty range is refused first. For a window at 100..400
      // with widths 40..350 and bounds starting at 0, the left edge may lie in 50..360.
      if (lo > hi) return false;
      moved_lo = std::clamp(v, lo, hi);
    } else if (d > 0) {
      const float lo = lo_edge + w, hi = std::min(b_hi, lo_edge + W);
      if (lo > hi) return false;
      moved_hi = std::clamp(v, lo, hi);
    }
    return true;
  };
  if (!edge(a.dx, x, s.min_x, s.max_x, b.min_x, b.max_x, lo_size.x, hi_size.x, out.min_x, out.max_x)) return std::nullopt;
  if (!edge(a.dy, y, s.min_y, s.max_y, b.min_y, b.max_y, lo_size.y, hi_size.y, out.min_y, out.max_y)) return std::nullopt;
  return out;
}

DockBarGeometry dock_bar_geometry(const ScreenRect& bar, bool has_menu, bool has_close, bool mirror,
                                  const std::optional<std::pair<ScreenRect, ScreenRect>>& explicit_close) {
  const float x0 = bar.min_x, x1 = bar.max_x, y0 = bar.min_y, y1 = bar.max_y, h = y1 - y0;
  DockBarGeometry g;
  // The square's centre stays 10 points before the bar's end whatever the height; a bar 200 wide
  // and 20 high gives 180..200.
  const ScreenRect close_square{x1 - 10 - h / 2, y0, x1 - 10 + h / 2, y1};
  // The menu square ends 2 points before the close square, or 3 before the bar's end without one:
  // 178 or 197 in that bar.
  const float free_end = has_close ? close_square.min_x - 2 : x1 - 3;
  const ScreenRect menu_square{free_end - h, y0, free_end, y1};
  const float title_end = has_menu ? menu_square.min_x : has_close ? close_square.min_x : x1;
  // In a bar too short for its buttons, title_end falls before x0; the title then gets zero width,
  // not a negative one.
  g.title = {x0, y0, std::max(title_end, x0), y1};
  if (has_menu) g.menu = menu_square;
  if (has_close) {
    if (explicit_close) {
      g.close = explicit_close->first;
      g.close_icon = explicit_close->second;
    } else {
      g.close = close_square;
      // The icon's side is half the bar height but at least 4, so height 24 gives 12 and height 6
      // gives 4.
      const float half = std::max(h / 2, 4.0f) / 2;
      const float cx = (close_square.min_x + close_square.max_x) / 2, cy = (y0 + y1) / 2;
      g.close_icon = ScreenRect{cx - half, cy - half, cx + half, cy + half};
    }
  }
  if (mirror) {
    g.title = mirrored(g.title, x0, x1);
    if (g.menu) g.menu = mirrored(*g.menu, x0, x1);
    // This also mirrors an explicit close button, so it has to be given in left-to-right
    // coordinates, whereas its icon must already be in its final place.
    if (g.close) g.close = mirrored(*g.close, x0, x1);
    if (g.close_icon && !explicit_close) g.close_icon = mirrored(*g.close_icon, x0, x1);
  }
  return g;
}

ScreenRect fit_rect_in_bounds(const ScreenRect& r, const ScreenRect& b) {
  if (!finite(b) || !(b.width() > 0) || !(b.height() > 0) || b.width() > kMaxExtent || b.height() > kMaxExtent)
    return r;
  // A size that is NaN or below 1 becomes 1, so an empty rectangle at 500,500 comes out 1 by 1.
  // The limit to the bounds comes afterwards and wins.
  auto size = [](float v) { return std::isnan(v) ? 1.0f : std::max(v, 1.0f); };
  const float w = std::min(size(r.width()), b.width()), h = std::min(size(r.height()), b.height());
  // With w and h already limited, hi can fall below lo only through rounding. The nested min and
  // max stay defined then, unlike std::clamp. A NaN position goes to the lower edge.
  auto place = [](float v, float lo, float hi) { return std::isnan(v) ? lo : std::min(std::max(v, lo), hi); };
  const float x = place(r.min_x, b.min_x, b.max_x - w), y = place(r.min_y, b.min_y, b.max_y - h);
  return {x, y, x + w, y + h};
}

ScreenRect panel_float_rect(ScreenPoint size, ScreenPoint grab, ScreenPoint pointer, float tab_bar_height,
                            const ScreenRect& bounds) {
  // A limit that is not a number limits nothing.
  const auto held = [](float g, float limit) { return std::isnan(limit) ? g : std::min(g, limit); };
  // With a 300 wide panel and a 26 high tab bar, a grab of 350,60 counts as 300,26, so a pointer
  // at 500,400 puts the corner at 200,374.
  const float x = pointer.x - held(grab.x, size.x), y = pointer.y - held(grab.y, tab_bar_height);
  return fit_rect_in_bounds({x, y, x + size.x, y + size.y}, bounds);
}

ScreenRect drag_ghost_rect(ScreenPoint size, ScreenPoint origin, ScreenPoint press, ScreenPoint pointer,
                           const ScreenRect& bounds) {
  // The inner max keeps the clamp range valid for a negative extent. A press at 400 on a group 200
  // wide starting at 100 counts as 200, its far edge.
  const auto grab = [](float p, float o, float extent) { return std::clamp(p - o, 0.0f, std::max(extent, 0.0f)); };
  const float x = pointer.x - grab(press.x, origin.x, size.x), y = pointer.y - grab(press.y, origin.y, size.y);
  return fit_rect_in_bounds({x, y, x + size.x, y + size.y}, bounds);
}

}  // namespace quodra::dock
