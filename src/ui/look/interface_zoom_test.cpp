/*
 * Checks the zoom in three steps: choosing and remembering the factor, the arithmetic of one
 * display, and the same arithmetic applied to a live ImGuiIO. The factor belongs to the thread and
 * the last test needs an ImGui context, so each of those two tests cleans up after itself.
 */
#include "ui/look/interface_zoom.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cfloat>
#include <cmath>

namespace quodra::ui {
namespace {

TEST(InterfaceZoom, AppliedOnceWhenTheScaleChangesAndRemembered) {
  std::optional<float> applied;
  // The first frame applies even the default.
  EXPECT_TRUE(apply_interface_scale(applied, 1.0f));
  EXPECT_EQ(applied, 1.0f);
  EXPECT_FALSE(apply_interface_scale(applied, 1.0f));
  EXPECT_TRUE(apply_interface_scale(applied, 2.0f));
  EXPECT_EQ(interface_zoom(), 2.0f);
  EXPECT_EQ(applied, 2.0f);
  EXPECT_FALSE(apply_interface_scale(applied, 2.0f));
  EXPECT_EQ(interface_zoom(), 2.0f);
  // What the options would refuse never reaches the toolkit.
  for (float bad : {0.25f, 7.0f, NAN, INFINITY}) {
    // Each bad value falls back to 1, so the record must hold something else first; with 1 left
    // from the previous round the call would return false.
    applied = 1.5f;
    EXPECT_TRUE(apply_interface_scale(applied, bad)) << bad;
    EXPECT_EQ(interface_zoom(), 1.0f) << bad;
  }
  EXPECT_TRUE(apply_interface_scale(applied, 0.5f));
  EXPECT_EQ(interface_zoom(), 0.5f);
  // The thread's factor outlives this test, so it is put back to 1 for whatever runs next on the
  // thread.
  std::optional<float> reset;
  apply_interface_scale(reset, 1.0f);
}

TEST(InterfaceZoom, WindowPixelsBecomePointsAndPointsDevicePixels) {
  struct Case {
    float width, height, pixel_scale, mouse_x, mouse_y, zoom;
    ToolkitDisplay shown;
  };
  // In the last row 2 device pixels a window pixel times a zoom of 1.5 gives 3 a point, and 600 /
  // 1.5 gives 400 points; 400 × 3 is again the 1200 device pixels of 600 × 2.
  const Case cases[] = {
      {1600, 1000, 1, 400, 300, 1, {1600, 1000, 1, 1, 400, 300}},
      {1600, 1000, 1, 400, 300, 2, {800, 500, 2, 2, 200, 150}},
      {1600, 1000, 1, 1500, 999, 1.5f, {1600 / 1.5f, 1000 / 1.5f, 1.5f, 1.5f, 1000, 666}},
      {800, 600, 2, 10, 20, 1.5f, {800 / 1.5f, 400, 3, 3, 10 / 1.5f, 20 / 1.5f}},  // a display of 2 pixels a pixel
  };
  for (const Case& c : cases) {
    const ToolkitDisplay d = zoomed_display(c.width, c.height, c.pixel_scale, c.pixel_scale, c.mouse_x, c.mouse_y, c.zoom);
    EXPECT_FLOAT_EQ(d.width, c.shown.width) << c.zoom;
    EXPECT_FLOAT_EQ(d.height, c.shown.height) << c.zoom;
    EXPECT_FLOAT_EQ(d.framebuffer_scale_x, c.shown.framebuffer_scale_x) << c.zoom;
    EXPECT_FLOAT_EQ(d.framebuffer_scale_y, c.shown.framebuffer_scale_y) << c.zoom;
    // Stops the test here if a coordinate is missing, since the lines below dereference both.
    ASSERT_TRUE(d.mouse_x && d.mouse_y);
    EXPECT_FLOAT_EQ(*d.mouse_x, *c.shown.mouse_x) << c.zoom;
    EXPECT_FLOAT_EQ(*d.mouse_y, *c.shown.mouse_y) << c.zoom;
    // The window's far corner is the display's far corner, in device pixels too.
    EXPECT_FLOAT_EQ(d.width * d.framebuffer_scale_x, c.width * c.pixel_scale);
  }
  EXPECT_FALSE(zoomed_display(100, 100, 1, 1, std::nullopt, std::nullopt, 2).mouse_x);
}

TEST(InterfaceZoom, ToolkitFrameKeepsAnAbsentPointerAndLeavesZoomOneAlone) {
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(1000, 700);
  io.DisplayFramebufferScale = ImVec2(1, 1);
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  zoom_toolkit_frame(io, 2);
  EXPECT_EQ(io.DisplaySize.x, 500);
  EXPECT_EQ(io.DisplayFramebufferScale.y, 2);
  EXPECT_EQ(io.MousePos.x, -FLT_MAX);  // still no pointer, not half of none
  io.MousePos = ImVec2(333, 77);
  zoom_toolkit_frame(io, 1);
  // Still 500 from the call before: a zoom of 1 returns early and neither scales again nor
  // restores 1000.
  EXPECT_EQ(io.DisplaySize.x, 500);
  EXPECT_EQ(io.MousePos.x, 333);
  // Minimized: no size, and the framebuffer scale the last frame left stays as it was.
  io.DisplaySize = ImVec2(0, 0);
  io.DisplayFramebufferScale = ImVec2(2, 2);
  // Two calls, because a scale that compounded would show as 4 and then 8 instead of staying 2.
  zoom_toolkit_frame(io, 2);
  zoom_toolkit_frame(io, 2);
  EXPECT_EQ(io.DisplayFramebufferScale.x, 2);
  scale_style_tolerances(2);
  EXPECT_FLOAT_EQ(ImGui::GetStyle().CircleTessellationMaxError, ImGuiStyle().CircleTessellationMaxError / 2);
  // Going back to 1 restores the full default only because the tolerances are worked out from a
  // fresh style, not from the halved ones.
  scale_style_tolerances(1);
  EXPECT_EQ(ImGui::GetStyle().CurveTessellationTol, ImGuiStyle().CurveTessellationTol);
  ImGui::DestroyContext(ctx);
}

}  // namespace
}  // namespace quodra::ui
