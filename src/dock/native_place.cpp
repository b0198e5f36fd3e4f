/*
 * Keeps native windows within reach on the monitors at hand, and finds which area lies under a
 * screen point. Rectangles are first made finite and bounded, because the later comparisons and
 * clamps depend on it, then tested for enough visible title strip, and moved into a monitor only
 * if needed or if their remembered monitor changed. A moved rectangle is sanitized again, so the
 * minimum size wins over a monitor smaller than it. Nothing is stored between calls.
 */
#include "dock/native_place.h"

#include <algorithm>
#include <cmath>

namespace quodra::dock {

namespace {

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

bool usable_rect_of_monitor(const DockRect& m) {
  const auto in_range = [](float v) { return std::isfinite(v) && std::fabs(v) <= kNativeCoordLimit; };
  return in_range(m.x) && in_range(m.y) && in_range(m.width) && in_range(m.height) && m.width > 0 && m.height > 0;
}

// Edges count as inside on both sides, so a point on a shared border belongs to both monitors and
// the earlier one in the list is chosen.
bool contains(const DockRect& m, float x, float y) {
  return x >= m.x && x <= m.x + m.width && y >= m.y && y <= m.y + m.height;
}

// Size no larger than the monitor's, corner inside it.
DockRect clamp_into(const DockRect& r, const DockRect& m) {
  DockRect out = r;
  // The size shrinks first because the corner's upper bound uses it: with the full width, a window
  // wider than the monitor would push that bound below m.x, which std::clamp does not allow. For a
  // monitor spanning 0 to 1920, a window at 1900 of width 400 moves to 1520.
  out.width = std::min(r.width, m.width);
  out.height = std::min(r.height, m.height);
  out.x = std::clamp(r.x, m.x, m.x + m.width - out.width);
  out.y = std::clamp(r.y, m.y, m.y + m.height - out.height);
  return out;
}

// One monitor must show enough by itself; slivers on two neighbours are not added up.
bool visible_on_any(const DockRect& r, const std::vector<Monitor>& monitors) {
  return std::any_of(monitors.begin(), monitors.end(),
                     [&](const Monitor& m) { return usable_monitor(m) && visible_enough(r, m.rect); });
}

// The pointer refers into the caller's vector and is null when no monitor is usable.
const Monitor* first_usable(const std::vector<Monitor>& monitors) {
  for (const Monitor& m : monitors)
    if (usable_monitor(m)) return &m;
  return nullptr;
}

}  // namespace

DockRect sanitize_window_rect(const DockRect& r) {
  // The finite test comes before the clamp, since std::clamp lets NaN through. An infinite value
  // therefore becomes the default, not the limit.
  return {std::clamp(finite_or(r.x, kDefaultNativeRect.x), -kNativeCoordLimit, kNativeCoordLimit),
          std::clamp(finite_or(r.y, kDefaultNativeRect.y), -kNativeCoordLimit, kNativeCoordLimit),
          std::clamp(finite_or(r.width, kDefaultNativeRect.width), kNativeMinWidth, kNativeMaxExtent),
          std::clamp(finite_or(r.height, kDefaultNativeRect.height), kNativeMinHeight, kNativeMaxExtent)};
}

bool usable_monitor(const Monitor& m) { return usable_rect_of_monitor(m.rect); }

// Only the top 18 units count, of which 9 must show, over 40 units across or the full width of a
// narrower window. With the monitor's top at 0, a window at y = -9 passes and one at -10 fails.
// Overlaps go negative when the two are apart.
bool visible_enough(const DockRect& r, const DockRect& m) {
  constexpr float kStrip = 18, kStripNeeded = 9, kAcrossNeeded = 40;
  const float across = std::min(r.x + r.width, m.x + m.width) - std::max(r.x, m.x);
  const float down = std::min(r.y + kStrip, m.y + m.height) - std::max(r.y, m.y);
  return across >= std::min(r.width, kAcrossNeeded) && down >= kStripNeeded;
}

std::optional<Monitor> monitor_for_rect(const std::vector<Monitor>& monitors, const DockRect& r) {
  const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  for (const Monitor& m : monitors)
    if (usable_monitor(m) && contains(m.rect, cx, cy)) return m;
  const Monitor* best = nullptr;
  double best_d = 0;
  for (const Monitor& m : monitors) {
    if (!usable_monitor(m)) continue;
    // Distance from the centre to the nearest edge, 0 when the centre lies within the monitor's
    // span. Doubles keep the squares from overflowing.
    const double dx = std::max({double(m.rect.x) - cx, 0.0, double(cx) - (m.rect.x + m.rect.width)});
    const double dy = std::max({double(m.rect.y) - cy, 0.0, double(cy) - (m.rect.y + m.rect.height)});
    const double d = dx * dx + dy * dy;
    // A NaN centre skips each monitor and yields nullopt; otherwise the first one would be taken
    // as best.
    if (std::isnan(d)) continue;
    if (!best || d < best_d) best = &m, best_d = d;
  }
  if (best) return *best;
  return std::nullopt;
}

DockRect keep_window_visible(const DockRect& given, const std::vector<Monitor>& monitors) {
  const DockRect r = sanitize_window_rect(given);
  if (!first_usable(monitors) || visible_on_any(r, monitors)) return r;
  // Has a value: a usable monitor exists at this point and r is finite.
  const auto m = monitor_for_rect(monitors, r);
  return sanitize_window_rect(clamp_into(r, m->rect));
}

DockRect place_native_window(const DockRect& given, const std::optional<Monitor>& remembered,
                             const std::vector<Monitor>& monitors, const std::optional<ScreenRect>& main_window,
                             const std::optional<MonitorSize>& remembered_size) {
  const DockRect r = sanitize_window_rect(given);
  std::optional<DockRect> host;
  if (main_window && std::isfinite(main_window->min_x) && std::isfinite(main_window->min_y) &&
      std::isfinite(main_window->max_x) && std::isfinite(main_window->max_y))
    host = DockRect{main_window->min_x, main_window->min_y, std::max(main_window->width(), 1.0f),
                    std::max(main_window->height(), 1.0f)};

  const Monitor* any = first_usable(monitors);
  if (!any) {
    // With no monitor to go by, the screen is treated as a grid of cells of the remembered size,
    // and the cell under the main window's centre stands in. For 1920 x 1080 and a centre at
    // (2500, 500), that cell starts at (1920, 0). Sizes below 1 are excluded because they divide.
    if (remembered_size && remembered_size->first >= 1 && remembered_size->second >= 1 && host) {
      const float w = remembered_size->first, h = remembered_size->second;
      const float cx = host->x + host->width / 2, cy = host->y + host->height / 2;
      const DockRect cell{std::floor(cx / w) * w, std::floor(cy / h) * h, w, h};
      return sanitize_window_rect(clamp_into(r, cell));
    }
    return r;
  }
  std::optional<Monitor> fallback;
  if (host) fallback = monitor_for_rect(monitors, *host);
  if (!fallback) fallback = *any;

  if (!remembered) {
    if (visible_on_any(r, monitors)) return r;
    return sanitize_window_rect(clamp_into(r, fallback->rect));
  }
  // The name is searched through the whole list before any rectangle, so a monitor that moved or
  // was resized is still recognised, even if another now has its old rectangle.
  const Monitor* counterpart = nullptr;
  if (remembered->name)
    for (const Monitor& m : monitors)
      if (usable_monitor(m) && m.name == remembered->name) {
        counterpart = &m;
        break;
      }
  if (!counterpart)
    for (const Monitor& m : monitors)
      if (usable_monitor(m) && m.rect == remembered->rect) {
        counterpart = &m;
        break;
      }
  const DockRect& was = remembered->rect;
  const bool was_usable = usable_rect_of_monitor(was);
  // The window keeps its offset from the monitor's corner, scaled by how the monitor grew
  // (not scaled when the remembered size is none to divide by). A monitor that moved keeps
  // the offset even when its remembered size is unusable; one that is gone only when the
  // whole remembered rectangle is usable.
  const auto relative_to = [&](const DockRect& now, bool scaled) {
    const bool origin = scaled ? std::isfinite(was.x) && std::isfinite(was.y) : was_usable;
    float ox = origin ? r.x - was.x : 0, oy = origin ? r.y - was.y : 0;
    const auto factor = [](float to, float from) {
      return std::isfinite(from) && from > 0 && from <= kNativeCoordLimit ? to / from : 1.0f;
    };
    if (scaled) {
      ox *= factor(now.width, was.width);
      oy *= factor(now.height, was.height);
    }
    // Only the offset is scaled; the window's size is merely capped. If the width grew from 1920
    // to 3840, an offset of 480 becomes 960.
    const DockRect moved{now.x + ox, now.y + oy, std::min(r.width, now.width), std::min(r.height, now.height)};
    return sanitize_window_rect(clamp_into(moved, now));
  };
  if (counterpart) {
    // An unchanged monitor leaves the window alone as long as it is visible on any monitor, not
    // just this one.
    if (counterpart->rect == was)
      return visible_on_any(r, monitors) ? r : sanitize_window_rect(clamp_into(r, counterpart->rect));
    return relative_to(counterpart->rect, true);
  }
  return relative_to(fallback->rect, false);
}

std::optional<AreaHit> area_at_point(ScreenPoint p, const std::vector<NativeArea>& areas, std::size_t above_main,
                                     const std::optional<ScreenRect>& main_area, std::optional<std::uint64_t> skip) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  const auto holds = [&](const ScreenRect& r) { return p.x >= r.min_x && p.x <= r.max_x && p.y >= r.min_y && p.y <= r.max_y; };
  const auto search = [&](std::size_t from, std::size_t to) -> std::optional<AreaHit> {
    // The first match wins, so the order of `areas` decides overlaps. The second bound permits an
    // `above_main` beyond the end of the list.
    for (std::size_t i = from; i < to && i < areas.size(); ++i)
      if (areas[i].id != skip && holds(areas[i].rect))
        return AreaHit{areas[i].id, {p.x - areas[i].rect.min_x, p.y - areas[i].rect.min_y}};
    return std::nullopt;
  };
  // Areas before `above_main` go first, then the main area, then the rest. A hit on the main area
  // carries no id, and positions are relative to the corner of the area hit.
  if (auto hit = search(0, above_main)) return hit;
  if (main_area && holds(*main_area)) return AreaHit{std::nullopt, {p.x - main_area->min_x, p.y - main_area->min_y}};
  return search(above_main, areas.size());
}

}  // namespace quodra::dock
