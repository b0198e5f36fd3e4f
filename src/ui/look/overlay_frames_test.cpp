// The overlay frames: their margins, the disabled opacity, and a disabled bar whose
// buttons do not react.
#include "ui/look/overlay_frames.h"

#include <imgui.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

TEST(OverlayFrames, NoticesAreWiderThanTheyAreTallAndRounderThanBars) {
  EXPECT_EQ(overlay_frame_style(OverlayFrameKind::Bar), (OverlayFrameStyle{6, 6, 6, 6, 4, 1}));
  EXPECT_EQ(overlay_frame_style(OverlayFrameKind::Notice), (OverlayFrameStyle{18, 18, 12, 12, 6, 1}));
}

TEST(OverlayFrames, DisabledOpacityIsHeldToZeroToOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case { float opacity, alpha, expected; };
  for (const Case& c : {Case{1, 0.6f, 0.6f}, {0.5f, 0.5f, 0.25f}, {1, 2, 1}, {1, -1, 0}, {0.8f, nan, 0.8f}})
    EXPECT_FLOAT_EQ(disabled_opacity(c.opacity, c.alpha), c.expected) << c.alpha;
}

TEST(OverlayFrames, ADisabledBarsContentIsPaintedAtTheHeldOpacity) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case { float disabled_alpha, content_alpha; };
  for (const Case& c : {Case{0.6f, 0.6f}, {2, 1}, {nan, 1}}) {
    testing::HeadlessFrame f;
    ImGui::GetStyle().DisabledAlpha = c.disabled_alpha;
    // No style alpha is negative, so a content callback that never ran fails the comparison below.
    float painted = -1;
    show_overlay_bar_area({"test-bar", 600, 20, 0.5f, 0}, Rgba{1, 2, 3, 255}, Rgba{4, 5, 6, 240}, true, [&] {
      painted = ImGui::GetStyle().Alpha;
      ImGui::Button("Go");
    });
    EXPECT_FLOAT_EQ(painted, c.content_alpha) << c.disabled_alpha;
    EXPECT_FLOAT_EQ(ImGui::GetStyle().Alpha, 1) << "restored after the bar";
  }
}

// Clicks a bar's button over three frames: pointer in, press, release.
bool clicked_bar(bool disabled) {
  testing::HeadlessFrame f;
  // The first bar() call lays the button out and fills this in, before the loop moves the pointer
  // there.
  ImVec2 centre{-1, -1};
  bool clicked = false;
  auto bar = [&] {
    return show_overlay_bar_area({"test-bar", 600, 20, 0.5f, 0}, Rgba{1, 2, 3, 255}, Rgba{4, 5, 6, 240}, disabled, [&] {
      // The toolkit reports a click in the release frame only, so the result is gathered over all
      // the calls.
      clicked |= ImGui::Button("Go");
      const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
      centre = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    });
  };
  bar();
  for (bool down : {false, true, false}) {
    f.next(centre, down);
    const OverlayResponse r = bar();
    EXPECT_LT(r.left, centre.x);
    EXPECT_GT(r.right, centre.x);
  }
  return clicked;
}

TEST(OverlayFrames, ADisabledBarsButtonsDoNotRespond) {
  // The enabled run proves that the pointer sequence does hit the button; without it the disabled
  // result would mean nothing.
  EXPECT_TRUE(clicked_bar(false));
  EXPECT_FALSE(clicked_bar(true));
}

}  // namespace
}  // namespace quodra::ui
