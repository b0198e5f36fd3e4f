#include "dock/handle_geometry.h"

#include <cmath>

#include <gtest/gtest.h>

namespace quodra::dock {
namespace {

using Kind = HandleRequest::Kind;

TEST(ResizeHandle, InertHandlesAndTheSensedArea) {
  const ScreenRect bar{0, 100, 200, 104};
  EXPECT_EQ(handle_sense_area(bar, 3, 8, true, {}), (ScreenRect{0, 97, 200, 107}));
  EXPECT_EQ(handle_sense_area(bar, 3, 8, false, {}), (ScreenRect{-3, 100, 203, 104}));
  struct Case {
    const char* name;
    ScreenRect rect;
    float margin, step;
    std::optional<HandleRange> range;
  } inert[] = {
      {"no height", {0, 100, 200, 100}, 3, 8, {}},
      {"NaN", {0, NAN, 200, 104}, 3, 8, {}},
      {"step 0", bar, 3, 0, {}},
      {"margin 5000", bar, 5000, 8, {}},
      {"range upside down", bar, 3, 8, HandleRange{100, 200, 50}},
  };
  for (const auto& c : inert) EXPECT_FALSE(handle_sense_area(c.rect, c.margin, c.step, true, c.range)) << c.name;
}

TEST(ResizeHandle, DragKeysAndRequestsMakeOneChange) {
  const HandleRange range{200, 50, 240};
  const HandleRequest set250{Kind::SetValue, 250.0};
  const HandleRequest inc{Kind::Increase, {}};
  struct Case {
    const char* name;
    float pointer, scale;
    HandleKeys keys;
    std::vector<HandleRequest> requests;
    std::optional<HandleRange> range;
    bool invert;
    float change;
  } cases[] = {
      {"drag in a layer scaled by 2", 12, 2, {}, {}, {}, false, 6},
      {"up and down cancel", 0, 1, {true, true}, {}, {}, false, 0},
      {"down one step", 0, 1, {false, true}, {}, {}, false, 8},
      {"set value clamps and drops the drag", 30, 1, {false, true}, {set250}, range, false, 40},
      {"set value inverted", 0, 1, {}, {set250}, range, true, -40},
      {"increase then set", 0, 1, {}, {inc, set250}, range, false, 40},
      {"set then increase", 0, 1, {}, {set250, inc}, range, false, 48},
      {"set without a range does nothing", 5, 1, {}, {set250}, {}, false, 5},
      {"set without a number does nothing", 5, 1, {}, {{Kind::SetValue, std::nullopt}}, range, false, 5},
      {"infinite drag counts as 0", INFINITY, 1, {}, {}, {}, false, 0},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(handle_change(c.pointer, c.scale, c.keys, c.requests, 8, c.range, c.invert), c.change) << c.name;
}

TEST(WindowResize, EdgesMoveWithinBoundsAndLimits) {
  const ScreenRect bounds{0, 0, 1000, 800};
  const ScreenRect win{100, 100, 400, 400};
  auto [lo, hi] = effective_size_limits({10, 10}, {500, 500});
  EXPECT_EQ(lo, (ScreenPoint{40, 38}));
  auto left = start_resize(win, {100, 200}, -1, 0);
  ASSERT_TRUE(left);
  EXPECT_EQ(resize_rect(*left, {900, 200}, bounds, lo, hi)->min_x, 360.0f);       // stops at the smallest width
  EXPECT_EQ(resize_rect(*left, {-500, 200}, bounds, lo, hi)->min_x, 0.0f);        // at the bounds
  EXPECT_EQ(resize_rect(*left, {-500, 200}, bounds, lo, {350, 500})->min_x, 50.0f);  // at the largest width
  auto corner = start_resize(win, {102, 101}, -1, -1);
  EXPECT_EQ(resize_rect(*corner, {52, 51}, bounds, lo, hi), (ScreenRect{50, 50, 400, 400}));

  // A window already reaching past the bounds does not resize until it is back inside.
  auto outside = start_resize({-10, 100, 300, 400}, {300, 200}, 1, 0);
  EXPECT_FALSE(resize_rect(*outside, {350, 200}, bounds, lo, hi));
  EXPECT_FALSE(start_resize(win, {0, 0}, 0, 0));
  EXPECT_FALSE(start_resize(win, {NAN, 0}, 1, 0));

  // A window narrower than 24 points has no top or bottom edge handle with an area.
  for (const EdgeHandle& h : edge_handles({0, 0, 20, 300})) {
    const bool usable = h.rect.width() > 0 && h.rect.height() > 0;
    EXPECT_EQ(usable, h.id_text != "resize-top" && h.id_text != "resize-bottom") << h.id_text;
  }
}

TEST(DockBar, ButtonsAndTitleShareTheBar) {
  const ScreenRect bar{0, 0, 200, 20};
  auto both = dock_bar_geometry(bar, true, true, false);
  EXPECT_EQ(both.close, (ScreenRect{180, 0, 200, 20}));
  EXPECT_EQ(both.menu, (ScreenRect{158, 0, 178, 20}));
  EXPECT_EQ(both.title, (ScreenRect{0, 0, 158, 20}));
  EXPECT_EQ(dock_bar_geometry(bar, false, false, false).title, bar);
  EXPECT_EQ(dock_bar_geometry(bar, true, false, false).menu->max_x, 197.0f);
  EXPECT_EQ(dock_bar_geometry({0, 0, 30, 20}, true, true, false).title.width(), 0.0f);

  auto mirrored = dock_bar_geometry(bar, true, true, true);
  EXPECT_EQ(mirrored.close, (ScreenRect{0, 0, 20, 20}));
  EXPECT_EQ(mirrored.menu, (ScreenRect{22, 0, 42, 20}));
  EXPECT_EQ(mirrored.title, (ScreenRect{42, 0, 200, 20}));

  EXPECT_EQ(dock_bar_geometry({0, 0, 200, 24}, false, true, false).close_icon->width(), 12.0f);
  EXPECT_EQ(dock_bar_geometry({0, 0, 200, 6}, false, true, false).close_icon->width(), 4.0f);
}

TEST(DockPaint, FitsAndTints) {
  const ScreenRect bounds{0, 0, 1000, 800};
  EXPECT_EQ(fit_rect_in_bounds({-50, 10, 250, 210}, bounds), (ScreenRect{0, 10, 300, 210}));
  EXPECT_EQ(fit_rect_in_bounds({-10, -10, 2000, 2000}, bounds), bounds);
  EXPECT_EQ(fit_rect_in_bounds({500, 500, 500, 500}, bounds), (ScreenRect{500, 500, 501, 501}));
  EXPECT_EQ(fit_rect_in_bounds({-50, 10, 250, 210}, {0, 0, 0, 800}), (ScreenRect{-50, 10, 250, 210}));
  EXPECT_EQ(outline_fill({255, 0, 0, 255}), (DockColor{38, 0, 0, 38}));
  EXPECT_EQ(tint_fill({200, 100, 0, 255}), (DockColor{16, 8, 0, 20}));
}

TEST(DockPaint, TheGhostKeepsItsGrabAndStaysInside) {
  const ScreenRect bounds{0, 0, 1000, 800};
  // Grabbed 30 points in and 10 down, it hangs from the pointer there.
  EXPECT_EQ(drag_ghost_rect({200, 150}, {100, 100}, {130, 110}, {500, 400}, bounds), (ScreenRect{470, 390, 670, 540}));
  // Dragged past the right edge it stops there; a grab outside the group counts as its edge.
  EXPECT_EQ(drag_ghost_rect({200, 150}, {100, 100}, {130, 110}, {990, 400}, bounds), (ScreenRect{800, 390, 1000, 540}));
  EXPECT_EQ(drag_ghost_rect({200, 150}, {100, 100}, {400, 50}, {500, 400}, bounds), (ScreenRect{300, 400, 500, 550}));
  // Larger than the bounds: their size, at their corner.
  EXPECT_EQ(drag_ghost_rect({2000, 900}, {0, 0}, {10, 10}, {500, 400}, bounds), bounds);
}

TEST(DockPaint, AFloatedPanelHangsWhereItsTabWasTaken) {
  const ScreenRect bounds{0, 0, 1000, 800};
  struct Case {
    ScreenPoint size, grab, pointer;
    ScreenRect bounds, want;
  } cases[] = {
      {{300, 200}, {40, 12}, {500, 400}, bounds, {460, 388, 760, 588}},
      // The grab counts across the panel's width at most, and down the tab bar at most.
      {{300, 200}, {350, 60}, {500, 400}, bounds, {200, 374, 500, 574}},
      // Near the edge it stays inside; larger than the bounds it takes their size at their corner.
      {{300, 200}, {40, 12}, {990, 790}, bounds, {700, 600, 1000, 800}},
      {{1200, 900}, {40, 12}, {500, 400}, bounds, bounds},
      // Bounds that are no area leave it where the pointer holds it.
      {{300, 200}, {40, 12}, {990, 790}, {0, 0, 0, 800}, {950, 778, 1250, 978}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(panel_float_rect(c.size, c.grab, c.pointer, 26.0f, c.bounds), c.want) << c.pointer.x << "," << c.pointer.y;
}

}  // namespace
}  // namespace quodra::dock
