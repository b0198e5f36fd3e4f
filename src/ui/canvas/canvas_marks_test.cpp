// The axis icon's geometry and hit boxes, and its menu on the canvas.
#include "ui/canvas/canvas_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "ui/canvas/test_canvas_for_tests.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/command_line_state.h"
#include "ui/shell/raw_input.h"
#include "ui/shell/text_focus.h"

namespace quodra::ui {
namespace {

const MarkRect kCanvas{0, 20, 1000, 820};

TEST(CanvasMarks, AxisIconKeepsItsCornerWhateverTheTwist) {
  const AxisIcon upright = axis_icon_geometry(kCanvas, 0);
  EXPECT_EQ(upright.origin, (ScreenPoint{36, 786}));
  EXPECT_EQ(upright.x_dir, (ScreenPoint{1, -0.0f}));
  // Not finite: as no twist.
  const AxisIcon nan = axis_icon_geometry(kCanvas, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(nan.origin, upright.origin);
  EXPECT_EQ(nan.y_dir, upright.y_dir);
  // 90°: the X arm points up, the Y arm left, and the origin moves right by an arm.
  const AxisIcon turned = axis_icon_geometry(kCanvas, std::numbers::pi / 2);
  EXPECT_NEAR(turned.origin.x, 96, 1e-4);
  EXPECT_NEAR(turned.origin.y, 786, 1e-4);
  EXPECT_NEAR(turned.x_dir.y, -1, 1e-6);
  EXPECT_NEAR(turned.y_dir.x, -1, 1e-6);
}

TEST(CanvasMarks, TheSquareAtTheOriginIsStrokedNineByNineOnItsEdge) {
  testing::HeadlessFrame toolkit;
  // Without smoothing the stroke's corners are exactly where the painter put them.
  ImDrawList draw(ImGui::GetDrawListSharedData());
  draw._ResetForNewFrame();
  draw.Flags = ImDrawListFlags_None;
  draw.PushClipRectFullScreen();
  draw.PushTextureID(ImGui::GetIO().Fonts->TexID);
  draw_axis_icon(draw, kCanvas, 0);
  const ScreenPoint o = axis_icon_geometry(kCanvas, 0).origin;
  const auto painted = [&](float x, float y) {
    const auto side = [&](const ImVec2& a, const ImVec2& b) {
      return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    };
    for (int i = 0; i + 2 < draw.IdxBuffer.Size; i += 3) {
      const ImVec2 &a = draw.VtxBuffer[draw.IdxBuffer[i]].pos, &b = draw.VtxBuffer[draw.IdxBuffer[i + 1]].pos,
                   &c = draw.VtxBuffer[draw.IdxBuffer[i + 2]].pos;
      const float u = side(a, b), v = side(b, c), w = side(c, a);
      if ((u >= 0 && v >= 0 && w >= 0) || (u <= 0 && v <= 0 && w <= 0)) return true;
    }
    return false;
  };
  // Across each edge, two points off the arms: the stroke runs from 4 to 5 points out.
  for (const ScreenPoint d : {ScreenPoint{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    const ScreenPoint along_edge{2 * std::fabs(d.y), 2 * std::fabs(d.x)};
    for (const auto& [out, shown] : {std::pair{3.75f, false}, {4.25f, true}, {4.75f, true}, {5.25f, false}})
      EXPECT_EQ(painted(o.x + along_edge.x + d.x * out, o.y + along_edge.y + d.y * out), shown)
          << d.x << "," << d.y << " at " << out;
  }
}

TEST(CanvasMarks, HitBoxesCoverTheArmsAndTheirLabels) {
  const std::array<MarkRect, 2> boxes = ucs_icon_hit_boxes(kCanvas, 0);
  EXPECT_NEAR(boxes[0].min_x, 28, 1e-4);
  EXPECT_NEAR(boxes[0].max_x, 116, 1e-4);
  EXPECT_NEAR(boxes[0].min_y, 778, 1e-4);
  EXPECT_NEAR(boxes[0].max_y, 794, 1e-4);
  EXPECT_NEAR(boxes[1].min_y, 704, 1e-4);
  EXPECT_NEAR(boxes[1].max_x, 44, 1e-4);
  EXPECT_TRUE(over_ucs_icon(kCanvas, 0, {36 + 75, 786}));  // the label's zone
  EXPECT_FALSE(over_ucs_icon(kCanvas, 0, {36 + 90, 786}));
  EXPECT_TRUE(over_ucs_icon(kCanvas, 0, {36, 786 - 80}));
  // Turned by 90°, the X arm's box stands upright above the moved origin.
  EXPECT_TRUE(over_ucs_icon(kCanvas, std::numbers::pi / 2, {96, 786 - 75}));
  EXPECT_FALSE(over_ucs_icon(kCanvas, std::numbers::pi / 2, {96 + 75, 786}));
}

TEST(CanvasMarks, HoveredIconIsRepaintedInTheHighlightBlue) {
  testing::TestCanvas tc;
  const auto blue_drawn = [] {
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        if (v.col == IM_COL32(0x9c, 0xc6, 0xff, 255)) return true;
    return false;
  };
  tc.move(500, 300);
  EXPECT_FALSE(blue_drawn());
  tc.move(36 + 40, 786);
  EXPECT_TRUE(blue_drawn());
}

std::optional<ScreenPoint> hide_button(testing::TestCanvas& tc) {
  for (const ObservedElement& e : tc.app->control.observed)
    if (e.label == "Hide UCS Icon") return ScreenPoint{e.left + e.width / 2, e.top + e.height / 2};
  return std::nullopt;
}

TEST(CanvasMarks, IconMenuOpensOnEitherButtonAndHidesTheIcon) {
  testing::TestCanvas tc;
  const auto hide_button = [&] { return quodra::ui::hide_button(tc); };
  for (const int button : {0, 1}) {
    tc.click(36 + 40, 786, button);
    EXPECT_TRUE(hide_button()) << button;
    // The click belongs to the icon: no selection window starts.
    EXPECT_FALSE(tc.app->session.window_corner);
    tc.click(500, 300);  // closes the menu
    tc.app->session.window_corner.reset();
  }
  tc.click(36, 786 - 40, 1);
  const std::optional<ScreenPoint> hide = hide_button();
  ASSERT_TRUE(hide);
  tc.click(hide->x, hide->y);
  EXPECT_FALSE(tc.app->flags.show_ucs_icon);
  // Hidden, the icon no longer takes the pointer.
  tc.click(36 + 40, 786, 1);
  EXPECT_FALSE(hide_button());
}

TEST(CanvasMarks, ALongTouchOnEitherBoxOpensTheMenu) {
  testing::TestCanvas tc;
  const auto long_touch = [&](float x, float y) {
    tc.move(x, y);  // the shell puts the pointer on the finger
    std::vector<RawEvent>& events = command_line_state(*tc.app).frame_events;
    events.push_back(LongTouchEvent{x, y});
    tc.frame();
    events.clear();
    tc.frame();
  };
  long_touch(500, 300);
  EXPECT_FALSE(hide_button(tc));
  for (const ScreenPoint at : {ScreenPoint{36 + 75, 786}, ScreenPoint{36, 786 - 75}}) {
    long_touch(at.x, at.y);
    EXPECT_TRUE(hide_button(tc)) << at.x;
    tc.click(500, 300);  // closes the menu
    tc.app->session.window_corner.reset();
  }
}

// A click on the icon gives it the keyboard focus, as any control: once an arrow key
// shows the focus, Space opens the menu. A click elsewhere gives the keys back to the
// command line.
TEST(CanvasMarks, SpaceOnTheFocusedIconOpensItsMenu) {
  testing::TestCanvas tc;
  const auto press = [&](int key) {
    prepare_keyboard_navigation(false);  // as the shell does before each frame
    tc.key(key);
    tc.frame();
  };
  EXPECT_FALSE(keyboard_on_controls());
  tc.click(36 + 40, 786);
  ASSERT_TRUE(hide_button(tc));
  press(kKeyEscape);
  ASSERT_FALSE(hide_button(tc));
  EXPECT_TRUE(keyboard_on_controls());
  press(kKeyUp);
  press(kKeySpace);
  EXPECT_TRUE(hide_button(tc));
  tc.click(500, 300);  // closes the menu
  tc.click(500, 300);
  EXPECT_FALSE(keyboard_on_controls());
}

}  // namespace
}  // namespace quodra::ui
