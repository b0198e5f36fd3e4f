/*
 * Drives a record per window of the rectangle last asked for, comparing it with what the model
 * stores and what the window system reports. new_placement starts the record, place_before_show
 * turns model changes into commands, track_after_report takes the report back in, and
 * native_window_changes hands the resulting target to the model. Since the target is what gets
 * stored, a stored rectangle that differs from it is treated as a move made by the model. The
 * other functions compute bar and edge geometry, the stacking order, and focus and raising,
 * keeping their state in the structs passed to them.
 */
#include "dock/native_placement.h"

#include <algorithm>
#include <cmath>

#include "dock/native_place.h"

namespace quodra::dock {

namespace {

// The negated comparison makes a NaN on either side count as a difference; a gap of exactly the
// tolerance does not.
bool differs(float a, float b) { return !(std::fabs(a - b) <= kNativeTolerance); }

bool rect_differs(const DockRect& a, const DockRect& b) {
  return differs(a.x, b.x) || differs(a.y, b.y) || differs(a.width, b.width) || differs(a.height, b.height);
}

// Targets are content positions while the command places the outer corner, so the decoration is
// taken off: content at (100, 100) with decoration (8, 31) asks for (92, 69).
void outer_position(std::vector<WindowCommand>& out, float x, float y, ScreenPoint decoration) {
  out.push_back({WindowCommand::Kind::OuterPosition, x - decoration.x, y - decoration.y});
}

// A fresh request: the window may lag behind it for the settle time, and the window
// system may again put its outer corner where the content was meant to go.
void start_request(NativePlacement& p, double now) {
  p.placing = true;
  p.deadline = now + kNativeSettleTime;
  p.corrected = false;
}

// The limits go out before the size, so that the bar-high maximum of a minimised window no longer
// stands when its full height is asked for, and the other way round. The target keeps its full
// height throughout; only the commands use the bar height.
void resize_step(NativePlacement& p, const PlacementFrame& f, std::vector<WindowCommand>& out) {
  using K = WindowCommand::Kind;
  out.push_back({K::MinInnerSize, kNativeMinWidth, f.minimized ? f.bar_height : kNativeMinHeight});
  out.push_back({K::MaxInnerSize, kNativeUnlimited, f.minimized ? f.bar_height : -1});
  out.push_back({K::InnerSize, p.target.width, f.minimized ? f.bar_height : p.target.height});
  outer_position(out, p.target.x, p.target.y, f.decoration);
  p.sized_minimized = f.minimized;
  p.bar_height = f.bar_height;
  start_request(p, f.now);
}

}  // namespace

float minimized_height(const DockNode& tree, float tab_bar_height) {
  return tree.tabs() ? kNativeBarHeight + tab_bar_height : kNativeBarHeight;
}

DockRect planned_native_rect(const DockWindow& w, const MainWindowMap& main) {
  if (w.native) return sanitize_window_rect(*w.native);
  return sanitize_window_rect(main.to_screen(w.rect));
}

NativePlacement new_placement(const DockRect& rect, const PlacementFrame& f, std::vector<WindowCommand>& out) {
  NativePlacement p;
  p.placing = true;
  p.deadline = f.now + kNativeSettleTime;
  p.creation = p.target = sanitize_window_rect(rect);
  // resize_step also records the minimised state and bar height, so the next place_before_show
  // does not send the same commands again.
  if (f.minimized) resize_step(p, f, out);
  return p;
}

void place_before_show(NativePlacement& p, const std::optional<DockRect>& stored_native,
                       const std::vector<Monitor>& monitors, const PlacementFrame& f,
                       std::vector<WindowCommand>& out) {
  // During the program's own drag the target runs ahead of the stored rectangle, and following the
  // stored one would pull the window back.
  if (!f.dragging_self && stored_native && rect_differs(*stored_native, p.target)) {
    // The result may differ from the stored rectangle when that was out of sight;
    // native_window_changes then passes the adjusted one to the model.
    p.target = keep_window_visible(*stored_native, monitors);
    out.push_back({WindowCommand::Kind::InnerSize, p.target.width, f.minimized ? f.bar_height : p.target.height});
    outer_position(out, p.target.x, p.target.y, f.decoration);
    start_request(p, f.now);
  }
  // Runs after the move so that it uses the new target. The bar height matters only while
  // minimised.
  if (p.sized_minimized != f.minimized || (f.minimized && p.bar_height != f.bar_height)) resize_step(p, f, out);
}

// Settles the record in one of three ways: a matching report ends the wait, a differing one inside
// the settle time is waited out or corrected, and any other differing one becomes the new target,
// as when the user moved the window.
void track_after_report(NativePlacement& p, const std::optional<ScreenPoint>& requested_position,
                        const std::optional<DockRect>& reported, ScreenPoint reported_decoration,
                        const PlacementFrame& f, std::vector<WindowCommand>& out) {
  if (requested_position) {
    p.target.x = requested_position->x;
    p.target.y = requested_position->y;
    start_request(p, f.now);
  }
  // Reports lag behind the program's own drag, so accepting one here would set the target back to
  // an older position.
  if (!reported || f.dragging_self) return;
  const DockRect& r = *reported;
  // A minimised window is only as high as its bar, so its height is neither compared nor accepted;
  // the target's height stays the one to return to.
  const bool off = differs(r.x, p.target.x) || differs(r.y, p.target.y) || differs(r.width, p.target.width) ||
                   (!f.minimized && differs(r.height, p.target.height));
  const auto accept = [&] {
    p.target.x = r.x;
    p.target.y = r.y;
    p.target.width = r.width;
    if (!f.minimized) p.target.height = r.height;
    p.placing = false;
  };
  if (!off) {
    p.placing = false;
    return;
  }
  if (!p.placing) return accept();
  if (f.now < p.deadline) {
    const float offset = std::hypot(reported_decoration.x, reported_decoration.y);
    // With target (100, 100) and decoration (8, 31), content reported at (108, 131) means the
    // outer corner landed on the target.
    const bool outer_at_target = !differs(r.x, p.target.x + reported_decoration.x) &&
                                 !differs(r.y, p.target.y + reported_decoration.y);
    // The flag allows one correction per request, so a window system that keeps answering the same
    // way is not sent commands without end. Without a decoration beyond the tolerance there is
    // nothing to correct.
    if (!p.corrected && offset > kNativeTolerance && outer_at_target) {
      p.corrected = true;
      p.deadline = f.now + kNativeSettleTime;
      outer_position(out, p.target.x, p.target.y, reported_decoration);
    }
    return;
  }
  accept();
}

NativeWindowChanges native_window_changes(const DockWindow& w, const NativePlacement& p, const MainWindowMap& main,
                                          const std::vector<Monitor>& monitors, const NativeWindowReport& report,
                                          const NativeChangeRules& rules) {
  NativeWindowChanges out;
  const auto panels = tree_panels(w.root);
  // Changes name the window by its first panel, so a tree without panels cannot be addressed.
  if (panels.empty()) return out;
  const Panel first = panels.front();
  if (report.close_requested) {
    // A refused close does not end the function: rectangle and monitor changes are still collected
    // below.
    if (rules.input_blocked || rules.locked || !rules.all_closable) out.cancel_close = true;
    else {
      out.changes.push_back(change::CloseWindow{first});
      return out;  // the window goes; nothing else of it matters
    }
  }
  // The native rectangle is stored even for a locked or unmovable window, since it records where
  // the window really is; only the move within the main window's coordinates is held back.
  if (!rules.dragging_self && (!w.native || rect_differs(*w.native, p.target))) {
    out.changes.push_back(change::SetNative{first, p.target});
    if (!rules.locked && rules.all_movable)
      out.changes.push_back(change::MoveFloating{first, main.to_main(p.target)});
  }
  if (auto m = monitor_for_rect(monitors, p.target)) {
    // Storing a monitor clears the remembered size and storing a size clears the monitor, so a
    // leftover of the other kind also triggers the change.
    if (!(w.monitor == m) || w.monitor_size) out.changes.push_back(change::SetMonitor{first, *m, std::nullopt});
  } else if (const auto& s = report.monitor_size;
             s && std::isfinite(s->first) && std::isfinite(s->second) && s->first > 0 && s->second > 0) {
    if (w.monitor || w.monitor_size != s) out.changes.push_back(change::SetMonitor{first, std::nullopt, *s});
  }
  return out;
}

// For a width of 200 the close area spans 175 to 193, the cross 179.5 to 188.5, and the grip ends
// at 175. Mirrored, the close area spans 7 to 25 and the grip starts at 25.
NativeBarGeometry native_bar_geometry(float width, float height, bool close, bool mirrored) {
  const float x1 = std::max(width, 0.0f), bar_h = std::clamp(height, 0.0f, kNativeBarHeight);
  NativeBarGeometry g;
  g.bar = {0, 0, x1, bar_h};
  g.grip = g.bar;
  if (!close) return g;
  // The close button's area is a bar high and 18 wide, 7 points in from the end; the
  // cross inside it 9 points square.
  const auto from_end = [&](float a, float b) { return mirrored ? std::pair{a, b} : std::pair{x1 - b, x1 - a}; };
  const auto [c0, c1] = from_end(7, 25);
  const auto [g0, g1] = from_end(11.5f, 20.5f);
  g.close = ScreenRect{c0, 0, c1, kNativeBarHeight};
  g.cross = ScreenRect{g0, 4.5f, g1, 13.5f};
  // A bar narrower than 25 points leaves an empty grip instead of one with a negative width.
  if (mirrored) g.grip.min_x = std::min(c1, x1);
  else g.grip.max_x = std::max(c0, 0.0f);
  return g;
}

// In a window under 32 points wide or high, some side strips come out with negative extent; they
// stay in the list until the final erase.
std::vector<ResizeStrip> resize_strips(const ScreenRect& w, const std::vector<ScreenRect>& controls) {
  constexpr float t = 6, leg = 16;
  const float x0 = w.min_x, y0 = w.min_y, x1 = w.max_x, y1 = w.max_y;
  constexpr std::uint8_t N = kResizeNorth, S = kResizeSouth, W = kResizeWest, E = kResizeEast;
  std::vector<ResizeStrip> strips{
      {{x0, y0, x0 + leg, y0 + t}, N | W},     {{x0, y0, x0 + t, y0 + leg}, N | W},
      {{x1 - leg, y0, x1, y0 + t}, N | E},     {{x1 - t, y0, x1, y0 + leg}, N | E},
      {{x0, y1 - t, x0 + leg, y1}, S | W},     {{x0, y1 - leg, x0 + t, y1}, S | W},
      {{x1 - leg, y1 - t, x1, y1}, S | E},     {{x1 - t, y1 - leg, x1, y1}, S | E},
      {{x0 + leg, y0, x1 - leg, y0 + t}, N},   {{x0 + leg, y1 - t, x1 - leg, y1}, S},
      {{x0, y0 + leg, x0 + t, y1 - leg}, W},   {{x1 - t, y0 + leg, x1, y1 - leg}, E},
  };
  for (const ScreenRect& c : controls) {
    std::vector<ResizeStrip> next;
    for (const ResizeStrip& p : strips) {
      const ScreenRect i{std::max(p.rect.min_x, c.min_x), std::max(p.rect.min_y, c.min_y),
                         std::min(p.rect.max_x, c.max_x), std::min(p.rect.max_y, c.max_y)};
      if (!(i.width() > 0 && i.height() > 0)) {
        next.push_back(p);
        continue;
      }
      // The parts are above, below, left and right of the overlap, the last two only as high as
      // the overlap so that none overlap each other. A strip from x 16 to 284 and y 0 to 6, cut by
      // a control from x 100 to 120 over its full height, leaves 16 to 100 and 120 to 284.
      const ScreenRect parts[4] = {{p.rect.min_x, p.rect.min_y, p.rect.max_x, i.min_y},
                                   {p.rect.min_x, i.max_y, p.rect.max_x, p.rect.max_y},
                                   {p.rect.min_x, i.min_y, i.min_x, i.max_y},
                                   {i.max_x, i.min_y, p.rect.max_x, i.max_y}};
      for (const ScreenRect& r : parts)
        if (r.width() > 0 && r.height() > 0) next.push_back({r, p.dir});
    }
    strips = std::move(next);
  }
  std::erase_if(strips, [](const ResizeStrip& p) { return !(p.rect.width() > 0 && p.rect.height() > 0); });
  return strips;
}

DockRect resized_rect(const DockRect& s, std::uint8_t dir, ScreenPoint d) {
  DockRect r = s;
  if (!std::isfinite(d.x) || !std::isfinite(d.y)) return r;
  if (dir & kResizeEast) r.width = std::max(s.width + d.x, kNativeMinWidth);
  if (dir & kResizeSouth) r.height = std::max(s.height + d.y, kNativeMinHeight);
  if (dir & kResizeWest) {
    r.width = std::max(s.width - d.x, kNativeMinWidth);
    // The position is derived from the clamped width, so the right edge holds when the minimum is
    // reached: x 100 and width 300 dragged right by 200 give width 160 and x 240, with the edge
    // still at 400.
    r.x = s.x + s.width - r.width;
  }
  if (dir & kResizeNorth) {
    r.height = std::max(s.height - d.y, kNativeMinHeight);
    r.y = s.y + s.height - r.height;
  }
  return sanitize_window_rect(r);
}

void update_native_order(NativeOrder& order, const std::vector<std::uint64_t>& shown, bool main_forward,
                         const std::vector<std::uint64_t>& focused) {
  std::erase_if(order, [&](const std::optional<std::uint64_t>& e) {
    return e && std::find(shown.begin(), shown.end(), *e) == shown.end();
  });
  const bool had_main = std::find(order.begin(), order.end(), std::nullopt) != order.end();
  // A main window not yet listed enters at the back, even when it is to come forward; one already
  // listed moves to the front.
  if (main_forward || !had_main) {
    std::erase(order, std::nullopt);
    if (had_main) order.insert(order.begin(), std::nullopt);
    else order.push_back(std::nullopt);
  }
  // Runs after the main window's step, so a focused panel window ends in front of it. Each
  // insertion goes to the front: new windows 1 and 2 give the order 2, 1, main.
  for (std::uint64_t id : shown) {
    const auto at = std::find(order.begin(), order.end(), std::optional(id));
    const bool is_focused = std::find(focused.begin(), focused.end(), id) != focused.end();
    if (at != order.end() && !is_focused) continue;
    if (at != order.end()) order.erase(at);
    order.insert(order.begin(), id);
  }
}

// A listed window gets its index plus one, leaving 0 for windows without an entry.
std::size_t order_rank(const NativeOrder& order, std::uint64_t window) {
  const auto at = std::find(order.begin(), order.end(), std::optional(window));
  return at == order.end() ? 0 : std::size_t(at - order.begin()) + 1;
}

NativeFocusStep step_native_focus(NativeFocusMemory& m, bool focused, double now) {
  NativeFocusStep step;
  step.focus_lost = m.was_focused && !focused;
  m.was_focused = focused;
  // A program that has not had the focus yet counts from its first frame, so it gets the full
  // delay before it is away.
  if (focused || !m.last_focused) m.last_focused = now;
  step.recently_focused = focused || now - *m.last_focused < kNativeAwayDelay;
  // With the last focus at 10.0, a frame at 10.1 asks for a repaint after 0.15; at 10.25 the
  // program is no longer recently focused.
  if (step.recently_focused && !focused) step.repaint_after = std::max(*m.last_focused + kNativeAwayDelay - now, 0.0);
  if (focused) {
    // Read before the flag is cleared. A gap shorter than the delay never sets it, so moving
    // between the program's own windows is no return.
    step.returns = m.away;
    m.away = false;
  } else {
    m.away = m.away || !step.recently_focused;
    // Happens on every unfocused frame, also within the delay.
    m.raise.clear();
  }
  return step;
}

WindowLevel native_window_level(bool ordinary, bool input_blocked, bool recently_focused) {
  if (ordinary || input_blocked) return WindowLevel::Normal;
  return recently_focused ? WindowLevel::AlwaysOnTop : WindowLevel::AlwaysOnBottom;
}

void queue_raises_on_return(NativeFocusMemory& m, NativeOrder& order, const std::vector<std::uint64_t>& ordinary,
                            bool input_blocked) {
  const auto is_ordinary = [&](const std::optional<std::uint64_t>& e) {
    return e && std::find(ordinary.begin(), ordinary.end(), *e) != ordinary.end();
  };
  if (input_blocked) {
    std::erase(order, std::nullopt);
    order.insert(order.begin(), std::nullopt);
  }
  // Filled from back to front because each raise covers the one before: order 5, main, 7 with both
  // panels ordinary gives 7, main, 5. Under a dialog the main window was put first above, so it is
  // raised last and ends on top.
  NativeOrder queue;
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (!*it || is_ordinary(*it)) queue.push_back(*it);
  const bool names_window = std::any_of(queue.begin(), queue.end(), [](const auto& e) { return e.has_value(); });
  m.raise = input_blocked || names_window ? std::move(queue) : NativeOrder{};
}

// The outer optional says whether there is anything to raise, the inner one which window. The
// returned entry leaves the queue, so calling this twice in a frame would use up two raises.
std::optional<std::optional<std::uint64_t>> next_raise(NativeFocusMemory& m, const std::vector<std::uint64_t>& ordinary) {
  std::erase_if(m.raise, [&](const std::optional<std::uint64_t>& e) {
    return e && std::find(ordinary.begin(), ordinary.end(), *e) == ordinary.end();
  });
  if (m.raise.empty()) return std::nullopt;
  const std::optional<std::uint64_t> front = m.raise.front();
  m.raise.erase(m.raise.begin());
  return front;
}

// The pointer is local to a window that itself moves, so the origin is added back. With origin
// (300, 200), grab (50, 9) and pointer (60, 12) the target is (310, 203); once the window is
// there, the same screen point reads (50, 9) and gives the same target, hence none.
std::optional<ScreenPoint> window_drag_move(NativeWindowDrag& d, ScreenPoint local, ScreenPoint origin) {
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return std::nullopt;
  const ScreenPoint next{local.x - d.grab.x + origin.x, local.y - d.grab.y + origin.y};
  if (!std::isfinite(next.x) || !std::isfinite(next.y) || next == d.target) return std::nullopt;
  d.target = next;
  return next;
}

}  // namespace quodra::dock
