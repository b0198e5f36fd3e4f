/*
 * Draws floating windows in a headless toolkit frame and checks them two ways: by the rectangles
 * they report and by the vertices left in their draw lists. A shared helper runs one window with a
 * contents callback that paints nothing and notes how long the vertex buffer is, which separates
 * the background from the border. One table covers placement and opacity, the other the strip kept
 * above resizable contents.
 */
#include "ui/docking/floating_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/docking/dock_columns.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The three colours are opaque, so an alpha read back later is the window's opacity alone, and the
// stroke is 1 point wide so that a border is drawn.
dock::DockStyle frame_style() {
  dock::DockStyle s;
  s.window_fill = {40, 40, 40, 255};
  s.window_stroke = {1.0f, {200, 0, 0, 255}};
  s.further[1] = {0, 0, 90, 255};
  return s;
}

// What one frame of a floating window drew: its answer, where the contents went, and the
// opacity of its background, its contents and its border (the vertices after the contents).
struct Drawn {
  FloatingWindowResponse response;
  std::optional<dock::ScreenRect> contents;
  // -1 stays where nothing was measured and matches no expected alpha, so a missing border fails
  // there even though `border_outside` starts out true.
  int fill_alpha = -1, contents_alpha = -1, border_alpha = -1;
  bool border_outside = true;
  ImVec2 window_size{-1, -1};  ///< of the toolkit's window, which takes the pointer
};

Drawn draw_window(FloatingWindowSpec record, bool header = false) {
  // A test draws its cases within one frame, and the toolkit appends to a window begun again under
  // the same name. A fresh name gives each case its own vertex buffer.
  static int serial = 0;
  record.id = "floating-test-" + std::to_string(++serial);
  std::optional<WindowResizeDrag> drag;
  record.resize.drag = &drag;
  const dock::DockStyle style = frame_style();
  Drawn d;
  int contents_end = 0;
  const FloatingContents contents = [&](ImDrawList* draw, const dock::ScreenRect& c) {
    d.contents = c;
    // Converted inside the callback, so it picks up the opacity in force while the contents are
    // drawn.
    d.contents_alpha = static_cast<int>((dock_color(style.further[1]) >> IM_COL32_A_SHIFT) & 0xFF);
    contents_end = draw->VtxBuffer.Size;
  };
  d.response = header ? show_floating_tab_header_window(record, style, contents)
                      : show_floating_group_window(record, style, contents);
  // Without a callback run `contents_end` would still be 0 and the background would be counted as
  // border.
  if (const ImGuiWindow* w = ImGui::FindWindowByName(record.id.c_str()); w && d.contents) {
    d.window_size = w->Size;
    const ImVector<ImDrawVert>& v = w->DrawList->VtxBuffer;
    // The background is the first thing put on the list, so vertex 0 belongs to it.
    if (!v.empty()) d.fill_alpha = static_cast<int>((v[0].col >> IM_COL32_A_SHIFT) & 0xFF);
    const dock::ScreenRect& r = d.response.rect;
    for (int i = contents_end; i < v.Size; ++i) {
      const int a = static_cast<int>((v[i].col >> IM_COL32_A_SHIFT) & 0xFF);
      if (a == 0) continue;
      d.border_alpha = std::max(d.border_alpha, a);
      const ImVec2 p = v[i].pos;
      // Strict comparisons let the border touch the window's edge: with the left edge at 10, a
      // 1-point stroke covers 9 to 10.
      if (p.x > r.min_x && p.x < r.max_x && p.y > r.min_y && p.y < r.max_y) d.border_outside = false;
    }
  }
  return d;
}

TEST(FloatingWindow, StaysInsideUsableBoundsAndDrawsAtItsOpacity) {
  testing::HeadlessFrame toolkit;  // a 1200 × 800 screen
  // Plain strokes, whose points lie where the line is (smoothed ones are wider).
  ImGui::GetStyle().AntiAliasedLines = false;
  toolkit.next();
  const dock::ScreenRect bounds{0, 0, 800, 600};
  // For "partly off", a 200 × 150 window reaches 100 points past the right and bottom bounds, so
  // both its corners move back by 100. Half opacity gives 0.5 × 255 = 127.5, read back as 128.
  struct Case {
    const char* name;
    dock::ScreenRect rect;
    std::optional<dock::ScreenRect> bounds;
    dock::ScreenRect shown;
    float opacity = 1.0f;
    int alpha = 255;  // of background, contents and border alike
  } cases[] = {
      {"bigger than the bounds", {100, 100, 1100, 900}, bounds, {0, 0, 800, 600}},
      {"partly off", {700, 550, 900, 700}, bounds, {600, 450, 800, 600}},
      {"zero size", {50, 60, 50, 60}, bounds, {50, 60, 51, 61}},
      {"negative size", {50, 60, 40, 20}, bounds, {50, 60, 51, 61}},
      {"no bounds: the screen", {100, 100, 1500, 900}, std::nullopt, {0, 0, 1200, 800}},
      {"bounds too wide", {-50, -60, 900, 900}, dock::ScreenRect{0, 0, 2e6f, 600}, {-50, -60, 900, 900}},
      {"empty bounds", {-50, -60, 900, 900}, dock::ScreenRect{10, 10, 10, 300}, {-50, -60, 900, 900}},
      {"infinite bounds", {-50, -60, 900, 900}, dock::ScreenRect{0, 0, kInf, 600}, {-50, -60, 900, 900}},
      {"half opacity", {10, 10, 210, 110}, bounds, {10, 10, 210, 110}, 0.5f, 128},
      {"opacity 2 counts as 1", {10, 10, 210, 110}, bounds, {10, 10, 210, 110}, 2.0f, 255},
      {"opacity not a number", {10, 10, 210, 110}, bounds, {10, 10, 210, 110}, kNaN, 255},
  };
  for (const Case& c : cases) {
    FloatingWindowSpec record;
    record.rect = c.rect;
    record.bounds = c.bounds;
    record.opacity = c.opacity;
    const Drawn d = draw_window(record);
    EXPECT_EQ(d.response.rect, c.shown) << c.name;
    // The same rectangle is expected for the contents because `resizable` is left false, which
    // keeps no strip.
    EXPECT_EQ(d.contents, c.shown) << c.name;
    EXPECT_EQ(d.fill_alpha, c.alpha) << c.name;
    EXPECT_EQ(d.contents_alpha, c.alpha) << c.name;
    EXPECT_EQ(d.border_alpha, c.alpha) << c.name;
    EXPECT_TRUE(d.border_outside) << c.name;
    EXPECT_FLOAT_EQ(d.window_size.x, c.shown.width()) << c.name;
    EXPECT_FLOAT_EQ(d.window_size.y, c.shown.height()) << c.name;
  }
}

TEST(FloatingWindow, ResizableContentsStartBelowTheTopStrip) {
  testing::HeadlessFrame toolkit;
  // The strip takes 4 points, so a top at 100 puts contents at 104; a window ending at 102 stops
  // them there, with no height left.
  struct Case {
    const char* name;
    bool header;
    bool resizable;
    dock::ScreenRect rect;
    float contents_top;
  } cases[] = {
      {"group, resizable", false, true, {100, 100, 400, 300}, 104},
      {"group, fixed", false, false, {100, 100, 400, 300}, 100},
      {"header strip, fixed", true, false, {100, 100, 400, 140}, 100},
      {"resizable, 2 points tall", false, true, {100, 100, 400, 102}, 102},
  };
  for (const Case& c : cases) {
    FloatingWindowSpec record;
    record.rect = c.rect;
    record.bounds = dock::ScreenRect{0, 0, 1000, 700};
    record.resizable = c.resizable;
    const Drawn d = draw_window(record, c.header);
    // Stops the test here, since the next check dereferences the optional.
    ASSERT_TRUE(d.contents) << c.name;
    EXPECT_EQ(*d.contents, (dock::ScreenRect{c.rect.min_x, c.contents_top, c.rect.max_x, c.rect.max_y})) << c.name;
    EXPECT_EQ(d.response.resized.has_value(), c.resizable) << c.name;
  }
}

}  // namespace
}  // namespace quodra::ui
