#include "dock/native_placement.h"

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include "dock/dock_test_models.h"

namespace quodra::dock {
namespace {

using namespace testing;
using K = WindowCommand::Kind;
const Monitor kScreen{"screen", {0, 0, 1920, 1080}, 1};

TEST(NativePlacement, PlannedRectLimits) {
  DockWindow w = window(tabs({P::layers}), {NaN, 20, NaN, 300});
  EXPECT_EQ(planned_native_rect(w, {0, 0}), (DockRect{0, 20, 420, 300}));
  w.rect = {10, 20, 5000, 50};
  EXPECT_EQ(planned_native_rect(w, {100, 200}), (DockRect{110, 220, 5000, 100}));
  w.rect.width = 20000;
  EXPECT_EQ(planned_native_rect(w, {0, 0}).width, 16384);
  w.native = DockRect{1, 2, 300, 200};
  EXPECT_EQ(planned_native_rect(w, {100, 200}), (DockRect{1, 2, 300, 200}));
}

// The model's floating rectangle and the pass's pointer are main-window points; the
// window's placement is screen pixels, a point `zoom` pixels from the main window's corner.
TEST(NativePlacement, MainWindowPointsMeetScreenPixels) {
  struct Case {
    float zoom;
    DockRect screen;  // the window's content on the screen
  };
  for (const Case& c : {Case{1, {110, 220, 300, 200}}, Case{1.5f, {115, 230, 450, 300}},
                        Case{2, {120, 240, 600, 400}}}) {
    SCOPED_TRACE(c.zoom);
    const MainWindowMap main{{100, 200}, c.zoom};
    const DockRect points{10, 20, 300, 200};
    EXPECT_EQ(main.to_screen(points), c.screen);
    EXPECT_EQ(main.to_main(c.screen), points);
    EXPECT_EQ(main.to_main(ScreenPoint{c.screen.x + 30 * c.zoom, c.screen.y}), (ScreenPoint{40, 20}));
    // A window floated in the main window opens over the same points ...
    DockWindow w = window(tabs({P::layers}), points);
    EXPECT_EQ(planned_native_rect(w, main), c.screen);
    // ... a stored native rectangle is the screen's and stays ...
    w.native = DockRect{1, 2, 300, 200};
    EXPECT_EQ(planned_native_rect(w, main), (DockRect{1, 2, 300, 200}));
    // ... and a window the window system put at `screen` moves the model's rectangle there.
    w.native.reset();
    NativePlacement p;
    p.target = c.screen;
    const auto r = native_window_changes(w, p, main, {kScreen}, {}, {});
    ASSERT_GE(r.changes.size(), 2u);
    EXPECT_EQ(r.changes[0], DockChange(change::SetNative{P::layers, c.screen}));
    EXPECT_EQ(r.changes[1], DockChange(change::MoveFloating{P::layers, points}));
  }
}

TEST(NativePlacement, MinimiseAndRestoreResize) {
  std::vector<WindowCommand> cmds;
  PlacementFrame f{.now = 1, .bar_height = minimized_height(tabs({P::layers}), 26)};
  NativePlacement p = new_placement({100, 100, 300, 200}, f, cmds);
  EXPECT_TRUE(cmds.empty());
  f.minimized = true;
  place_before_show(p, p.target, {kScreen}, f, cmds);
  const std::vector<WindowCommand> minimised{{K::MinInnerSize, 160, 44}, {K::MaxInnerSize, kNativeUnlimited, 44},
                                             {K::InnerSize, 300, 44}, {K::OuterPosition, 100, 100}};
  EXPECT_EQ(cmds, minimised);
  cmds.clear();
  place_before_show(p, p.target, {kScreen}, f, cmds);
  EXPECT_TRUE(cmds.empty()) << "sized once";
  f.minimized = false;
  place_before_show(p, p.target, {kScreen}, f, cmds);
  const std::vector<WindowCommand> restored{{K::MinInnerSize, 160, 100}, {K::MaxInnerSize, kNativeUnlimited, -1},
                                            {K::InnerSize, 300, 200}, {K::OuterPosition, 100, 100}};
  EXPECT_EQ(cmds, restored);
  EXPECT_EQ(minimized_height(hsplit(tabs({P::layers}), tabs({P::properties})), 26), 18);
}

TEST(NativePlacement, SettlingAndFollowing) {
  std::vector<WindowCommand> cmds;
  PlacementFrame f{.now = 1};
  NativePlacement p = new_placement({100, 100, 300, 200}, f, cmds);
  // The window system put the outer corner where the content was meant to go: one correction.
  const ScreenPoint deco{0, 24};
  track_after_report(p, std::nullopt, DockRect{100, 124, 300, 200}, deco, f, cmds);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0], (WindowCommand{K::OuterPosition, 100, 76}));
  track_after_report(p, std::nullopt, DockRect{100, 124, 300, 200}, deco, f, cmds);
  EXPECT_EQ(cmds.size(), 1u) << "corrected once only";
  track_after_report(p, std::nullopt, DockRect{100, 100, 300, 200}, deco, f, cmds);
  EXPECT_FALSE(p.placing);
  // The next request may meet the same placement again: it is corrected once as well.
  track_after_report(p, ScreenPoint{400, 100}, DockRect{400, 124, 300, 200}, deco, f, cmds);
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[1], (WindowCommand{K::OuterPosition, 400, 76}));
  track_after_report(p, std::nullopt, DockRect{400, 100, 300, 200}, deco, f, cmds);
  EXPECT_FALSE(p.placing);
  // The user resizes the window: the target follows at once.
  track_after_report(p, std::nullopt, DockRect{100, 100, 500, 260}, deco, f, cmds);
  EXPECT_EQ(p.target, (DockRect{100, 100, 500, 260}));
  // A window system that ignores a request: accepted after the settle time.
  NativePlacement q = new_placement({0, 0, 300, 200}, f, cmds);
  f.now = 1.2;
  track_after_report(q, std::nullopt, DockRect{50, 60, 300, 200}, {}, f, cmds);
  EXPECT_TRUE(q.placing);
  f.now = 1.6;
  track_after_report(q, std::nullopt, DockRect{50, 60, 300, 200}, {}, f, cmds);
  EXPECT_FALSE(q.placing);
  EXPECT_EQ(q.target, (DockRect{50, 60, 300, 200}));
  // Its own drag: neither tracked nor moved by the model.
  f.dragging_self = true;
  cmds.clear();
  place_before_show(q, DockRect{900, 900, 300, 200}, {kScreen}, f, cmds);
  track_after_report(q, std::nullopt, DockRect{70, 70, 300, 200}, {}, f, cmds);
  EXPECT_TRUE(cmds.empty());
  EXPECT_EQ(q.target, (DockRect{50, 60, 300, 200}));
}

TEST(NativePlacement, ModelMoveIsFittedToMonitors) {
  std::vector<WindowCommand> cmds;
  PlacementFrame f{.now = 1};
  NativePlacement p = new_placement({100, 100, 300, 200}, f, cmds);
  place_before_show(p, DockRect{5000, 100, 300, 200}, {kScreen}, f, cmds);
  EXPECT_EQ(p.target, (DockRect{1620, 100, 300, 200}));
  EXPECT_EQ(cmds.back(), (WindowCommand{K::OuterPosition, 1620, 100}));
}

TEST(NativePlacement, ChangesFollowTheWindow) {
  DockWindow w = window(tabs({P::layers, P::properties}), {10, 10, 300, 200});
  NativePlacement p;
  p.target = {110, 210, 300, 200};
  const MainWindowMap origin{{100, 200}};
  auto r = native_window_changes(w, p, origin, {kScreen}, {}, {});
  ASSERT_EQ(r.changes.size(), 3u);
  EXPECT_EQ(r.changes[0], DockChange(change::SetNative{P::layers, p.target}));
  EXPECT_EQ(r.changes[1], DockChange(change::MoveFloating{P::layers, {10, 10, 300, 200}}));
  EXPECT_EQ(r.changes[2], DockChange(change::SetMonitor{P::layers, kScreen, std::nullopt}));
  // In step: nothing.
  w.native = p.target;
  w.monitor = kScreen;
  EXPECT_TRUE(native_window_changes(w, p, origin, {kScreen}, {}, {}).changes.empty());
  // Its own drag runs: nothing until it ends; locked: stored but not moved.
  p.target.x = 500;
  EXPECT_TRUE(native_window_changes(w, p, origin, {kScreen}, {}, {.dragging_self = true}).changes.empty());
  EXPECT_EQ(native_window_changes(w, p, origin, {kScreen}, {}, {.locked = true}).changes.size(), 1u);
  // Close requests: closed, or refused under a dialog or when a panel may not close.
  const NativeWindowReport close{.close_requested = true};
  auto closed = native_window_changes(w, p, origin, {kScreen}, close, {});
  ASSERT_EQ(closed.changes.size(), 1u);
  EXPECT_EQ(closed.changes[0], DockChange(change::CloseWindow{P::layers}));
  EXPECT_TRUE(native_window_changes(w, p, origin, {kScreen}, close, {.input_blocked = true}).cancel_close);
  EXPECT_TRUE(native_window_changes(w, p, origin, {kScreen}, close, {.all_closable = false}).cancel_close);
  // No known monitor: a reported size is kept, a zero one is not.
  w.native = p.target;
  w.monitor.reset();
  const NativeWindowReport zero{.monitor_size = MonitorSize{0, 0}};
  EXPECT_TRUE(native_window_changes(w, p, origin, {}, zero, {}).changes.empty());
  const NativeWindowReport sized{.monitor_size = MonitorSize{1920, 1080}};
  auto s = native_window_changes(w, p, origin, {}, sized, {});
  ASSERT_EQ(s.changes.size(), 1u);
  EXPECT_EQ(s.changes[0], DockChange(change::SetMonitor{P::layers, std::nullopt, MonitorSize{1920, 1080}}));
}

TEST(NativePlacement, WindowDragMove) {
  NativeWindowDrag d{.window = 1, .grab = {30, 5}, .target = {100, 100}, .start = {100, 100}};
  // The window is at (100, 100); the pointer moved to (80, 25) inside it.
  EXPECT_EQ(window_drag_move(d, {80, 25}, {100, 100}), (ScreenPoint{150, 120}));
  EXPECT_FALSE(window_drag_move(d, {30, 5}, {150, 120})) << "the same target";
  EXPECT_FALSE(window_drag_move(d, {NaN, 5}, {150, 120}));
  EXPECT_EQ(d.target, (ScreenPoint{150, 120}));
}

TEST(NativePlacement, StackingOrder) {
  NativeOrder order;
  update_native_order(order, {1, 2}, false, {});
  EXPECT_EQ(order, (NativeOrder{2, 1, std::nullopt}));  // new windows in front of the main one
  update_native_order(order, {1, 2}, false, {1});
  EXPECT_EQ(order, (NativeOrder{1, 2, std::nullopt}));
  update_native_order(order, {1, 2}, true, {});
  EXPECT_EQ(order, (NativeOrder{std::nullopt, 1, 2}));
  update_native_order(order, {2}, false, {});
  EXPECT_EQ(order, (NativeOrder{std::nullopt, 2}));
  EXPECT_EQ(order_rank(order, 2), 2u);
  EXPECT_EQ(order_rank(order, 9), 0u);
}

TEST(NativePlacement, AwayStateAndLevels) {
  // A fifth of a second without the focus (moving between the program's windows) is not
  // away; the windows stay above others meanwhile and the frame that may decide is asked for.
  NativeFocusMemory m;
  EXPECT_FALSE(step_native_focus(m, true, 10.0).focus_lost);
  NativeFocusStep s = step_native_focus(m, false, 10.05);
  EXPECT_TRUE(s.focus_lost);
  EXPECT_TRUE(s.recently_focused);
  EXPECT_NEAR(*s.repaint_after, 0.2, 1e-9);
  EXPECT_FALSE(step_native_focus(m, false, 10.2).focus_lost) << "lost only in its first frame";
  EXPECT_FALSE(step_native_focus(m, true, 10.2).returns);
  // Three tenths: away, and the return is told once.
  step_native_focus(m, false, 11.0);
  s = step_native_focus(m, false, 11.3);
  EXPECT_FALSE(s.recently_focused);
  EXPECT_FALSE(s.repaint_after);
  EXPECT_TRUE(m.away);
  EXPECT_TRUE(step_native_focus(m, true, 12.0).returns);
  EXPECT_FALSE(step_native_focus(m, true, 12.1).returns);

  EXPECT_EQ(native_window_level(false, false, true), WindowLevel::AlwaysOnTop);
  EXPECT_EQ(native_window_level(false, false, false), WindowLevel::AlwaysOnBottom);
  EXPECT_EQ(native_window_level(false, true, false), WindowLevel::Normal);
  EXPECT_EQ(native_window_level(true, false, true), WindowLevel::Normal);
}

TEST(NativePlacement, RaisesOnTheReturnFromAway) {
  using Raise = std::optional<std::optional<std::uint64_t>>;
  const Raise main_window{std::in_place}, window_8{std::in_place, 8};
  // Under a dialog the main window comes first and is raised; without one, and without
  // ordinary windows, nothing is queued: the panel windows keep their level.
  NativeFocusMemory m;
  NativeOrder order{7, std::nullopt, 8};
  queue_raises_on_return(m, order, {}, false);
  EXPECT_TRUE(m.raise.empty());
  queue_raises_on_return(m, order, {}, true);
  EXPECT_EQ(order, (NativeOrder{std::nullopt, 7, 8}));
  EXPECT_EQ(m.raise, (NativeOrder{std::nullopt}));
  EXPECT_EQ(next_raise(m, {}), main_window);
  EXPECT_FALSE(next_raise(m, {}));
  // Ordinary windows are raised back to front, one a frame, after the main window in
  // front of them; one that is no longer an ordinary window is passed over.
  order = {8, std::nullopt, 7};
  queue_raises_on_return(m, order, {7, 8}, false);
  EXPECT_EQ(m.raise, (NativeOrder{7, std::nullopt, 8}));
  EXPECT_EQ(next_raise(m, {8}), main_window);
  EXPECT_EQ(next_raise(m, {8}), window_8);
  EXPECT_FALSE(next_raise(m, {8}));
  // Going away again forgets what was still to raise.
  queue_raises_on_return(m, order, {7, 8}, false);
  step_native_focus(m, false, 1.0);
  EXPECT_TRUE(m.raise.empty());
}

TEST(NativePlacement, TheBarsCloseButtonStandsAtItsEndOrMirroredAtItsStart) {
  const NativeBarGeometry plain = native_bar_geometry(300, 200, true, false);
  EXPECT_EQ(plain.bar, (ScreenRect{0, 0, 300, 18}));
  EXPECT_EQ(plain.close, (ScreenRect{275, 0, 293, 18}));
  EXPECT_EQ(plain.cross, (ScreenRect{279.5f, 4.5f, 288.5f, 13.5f}));
  EXPECT_EQ(plain.grip, (ScreenRect{0, 0, 275, 18}));
  const NativeBarGeometry mirrored = native_bar_geometry(300, 200, true, true);
  EXPECT_EQ(mirrored.close, (ScreenRect{7, 0, 25, 18}));
  EXPECT_EQ(mirrored.cross, (ScreenRect{11.5f, 4.5f, 20.5f, 13.5f}));
  EXPECT_EQ(mirrored.grip, (ScreenRect{25, 0, 300, 18}));
  // Without a close button the whole bar moves the window; a window lower than the bar
  // has a bar as low as itself.
  const NativeBarGeometry bare = native_bar_geometry(300, 10, false, true);
  EXPECT_FALSE(bare.close);
  EXPECT_EQ(bare.grip, (ScreenRect{0, 0, 300, 10}));
}

TEST(NativePlacement, ResizeEdges) {
  const ScreenRect w{0, 0, 300, 200};
  const auto plain = resize_strips(w, {});
  ASSERT_EQ(plain.size(), 12u);
  EXPECT_EQ(plain[8], (ResizeStrip{{16, 0, 284, 6}, kResizeNorth}));
  // The close button cuts its part out of the top edge and the north-east corner.
  const ScreenRect close{275, 0, 293, 18};
  const auto cut = resize_strips(w, {close});
  for (const ResizeStrip& p : cut) {
    const bool overlaps = p.rect.min_x < close.max_x && p.rect.max_x > close.min_x && p.rect.min_y < close.max_y &&
                          p.rect.max_y > close.min_y;
    EXPECT_FALSE(overlaps) << p.rect.min_x << "," << p.rect.min_y;
  }
  EXPECT_TRUE(std::any_of(cut.begin(), cut.end(), [](const ResizeStrip& p) {
    return p.dir == kResizeNorth && p.rect == ScreenRect{16, 0, 275, 6};
  }));
  // Resizing keeps the opposite edges and the least size.
  EXPECT_EQ(resized_rect({100, 100, 300, 200}, kResizeSouth | kResizeEast, {50, 20}), (DockRect{100, 100, 350, 220}));
  EXPECT_EQ(resized_rect({100, 100, 300, 200}, kResizeNorth | kResizeWest, {250, 10}), (DockRect{240, 110, 160, 190}));
}

}  // namespace
}  // namespace quodra::dock
