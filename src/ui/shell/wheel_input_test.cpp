/*
 * Checks the reading of wheel events in two steps: first the sums and zoom factor of single frames
 * from a table, then their transfer into a real ImGui context. The table uses 40 points a line and
 * a screen 700 high, while the transfer test keeps the default options.
 */
#include "ui/shell/wheel_input.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <limits>
#include <vector>

namespace quodra::ui {
namespace {

// By default a plain notch, counted in lines with no key held.
ScrollEvent wheel(double dx, double dy, Modifiers held = {}, WheelUnit unit = WheelUnit::Lines) {
  return ScrollEvent{dx, dy, unit, held};
}

TEST(WheelInput, ScrollAndZoomOfAFrame) {
  const Modifiers ctrl{.ctrl = true}, shift{.shift = true}, alt{.alt = true}, super{.super = true};
  WheelOptions options;
  options.line_points = 40;
  // In the table an infinite downward event is followed by a sideways line worth 40 points; 0 is
  // expected on both axes, as the whole scroll is discarded.
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    std::vector<RawEvent> events;
    double x, y, zoom;
  } cases[] = {
      {"no wheel", {KeyEvent{}}, 0, 0, 1},
      {"a notch of one line, at once", {wheel(0, 1)}, 0, 40, 1},
      {"two notches and a point", {wheel(0, 1), wheel(0, 1), wheel(0, 0.025, {}, WheelUnit::Points)}, 0, 80.025, 1},
      {"a page: the screen's height", {wheel(0, -1, {}, WheelUnit::Pages)}, 0, -700, 1},
      {"Ctrl zooms and scrolls nothing", {wheel(0, 1, ctrl)}, 0, 0, std::exp(40.0 / 200)},
      {"the Super key counts as the command key", {wheel(0, -2, super)}, 0, 0, std::exp(-80.0 / 200)},
      {"Shift scrolls across with both axes", {wheel(0.5, 1, shift)}, 60, 0, 1},
      {"Alt scrolls down with both axes", {wheel(0.5, 1, alt)}, 0, 60, 1},
      {"Shift and Alt: each axis its own way", {wheel(0.5, 1, {.shift = true, .alt = true})}, 20, 40, 1},
      {"a movement without end scrolls nothing", {wheel(0, inf), wheel(1, 0)}, 0, 0, 1},
      {"a zoom without end is none", {wheel(0, inf, ctrl)}, 0, 0, 1},
  };
  for (const auto& c : cases) {
    const WheelScrollZoom w = wheel_scroll_and_zoom(c.events, options, 700);
    EXPECT_DOUBLE_EQ(w.scroll_x, c.x) << c.what;
    EXPECT_DOUBLE_EQ(w.scroll_y, c.y) << c.what;
    EXPECT_DOUBLE_EQ(w.zoom, c.zoom) << c.what;
  }
  // EXPECT_DOUBLE_EQ holds -0 and 0 equal, so the sign needs a check of its own.
  EXPECT_TRUE(std::signbit(wheel_scroll_and_zoom({}, options, 700).scroll_y));  // no movement: -0
  // An event of zero movement still counts: -0 plus +0 is +0, which tells it from a frame without
  // events.
  EXPECT_FALSE(std::signbit(wheel_scroll_and_zoom(std::vector<RawEvent>{wheel(0, 0)}, options, 700).scroll_y));
}

TEST(WheelInput, TheInstantScrollTakesTheToolkitsPlace) {
  // GetIO reads the current context, so one must exist first; `io` refers into it and must not be
  // used once it is destroyed.
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // The Ctrl event would make the vertical sum 3 lines if it scrolled; only the first counts, 2 *
  // 50 / 50 = 2.
  const std::vector<RawEvent> events{wheel(0.5, 2), wheel(0, 1, Modifiers{.ctrl = true})};
  io.MouseWheel = 9;  // what the toolkit would have summed, zooming events too
  apply_instant_scroll(io, events, WheelOptions{}, 700);
  EXPECT_FLOAT_EQ(io.MouseWheel, 2);
  EXPECT_FLOAT_EQ(io.MouseWheelH, 0.5);
  // With Shift down the toolkit scrolls across by its vertical wheel.
  io.KeyShift = true;
  // The 75 points across come out as 1.5 vertical lines, and the 0.5 left in MouseWheelH by the
  // first call must be cleared.
  apply_instant_scroll(io, std::vector<RawEvent>{wheel(0, 1.5, Modifiers{.shift = true})}, WheelOptions{}, 700);
  EXPECT_FLOAT_EQ(io.MouseWheel, 1.5);
  EXPECT_FLOAT_EQ(io.MouseWheelH, 0);
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace quodra::ui
