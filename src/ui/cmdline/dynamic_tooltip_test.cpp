// The dynamic-input box under a window-less toolkit: its prompt texts, and the options
// list that hovering selects in and a click answers the prompt from.
#include "ui/cmdline/dynamic_tooltip.h"

#include <numbers>

#include <gtest/gtest.h>

#include "engine/session/operations.h"
#include "ui/canvas/canvas.h"
#include "ui/cmdline/command_line.h"
#include "ui/shell/app_state.h"
#include "ui/canvas/test_canvas_for_tests.h"

namespace quodra::ui {
namespace {

struct TooltipTest : ::testing::Test {
  testing::HeadlessImGui imgui{1200, 800};
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  CanvasPlace place;

  TooltipTest() {
    engine::new_drawing_document(app->session, true);
    place.canvas = {0, 0, 1200, 800};
  }
  // One frame of the command line with the crosshair at (x, y) over drawing point p.
  void frame(float x, float y, geom::Vec2 p) {
    ImGui::GetIO().DeltaTime = 1.0f / 60;
    ImGui::GetIO().MousePos = ImVec2(x, y);
    canvas_state(*app).cursor_point = WorldPoint{p.x, p.y};
    place.cursor = std::pair{x, y};
    ImGui::NewFrame();
    command_line_panel(*app, place);
    ImGui::Render();
  }
  // Whether the box, drawn over everything, used this colour.
  bool drawn_in(std::uint32_t colour) {
    for (const ImDrawVert& v : ImGui::GetForegroundDrawList()->VtxBuffer)
      if (v.col == colour) return true;
    return false;
  }
  engine::Prompt prompt() { return *engine::active_prompt(app->session); }
};

TEST_F(TooltipTest, PromptTexts) {
  command_line_type(*app, "circle");
  ASSERT_TRUE(command_line_press(*app, "enter"));
  const std::string p = "Specify center point for circle";
  EXPECT_EQ(dynamic_prompt_text(*app, prompt(), geom::Vec2{3, -4.5}, false), p + "   3.0000, -4.5000");
  EXPECT_EQ(dynamic_prompt_text(*app, prompt(), std::nullopt, false), p);
  EXPECT_EQ(dynamic_prompt_text(*app, prompt(), geom::Vec2{3, 4}, true), p);
  command_line_type(*app, "2p");
  EXPECT_EQ(dynamic_prompt_text(*app, prompt(), geom::Vec2{3, 4}, false), p + ": 2p");
  command_line_state(*app).line.clear();
  // From a base point: the distance and the direction, in [0, 360).
  engine::Prompt based = prompt();
  based.base_point = geom::Vec2{0, 10};
  EXPECT_EQ(dynamic_prompt_text(*app, based, geom::Vec2{0, 0}, false), p + "   10.0000  <  270\u00B0");
  EXPECT_EQ(dynamic_prompt_text(*app, based, geom::Vec2{5, 10}, false), p + "   5.0000  <  0\u00B0");
  // Reduced into [0, 360) before the one decimal is kept, so just below a full turn reads 360.
  EXPECT_EQ(tooltip_degrees(-1e-9, true), "360");
  EXPECT_EQ(tooltip_degrees(359.96 * std::numbers::pi / 180, true), "360");
  EXPECT_EQ(tooltip_degrees(2 * std::numbers::pi, true), "0");
  EXPECT_EQ(tooltip_degrees(std::numbers::pi / 4, true), "45");
  EXPECT_EQ(tooltip_degrees(-std::numbers::pi / 2, false), "-90");
}

TEST_F(TooltipTest, TheOptionsListIsHoveredAndClicked) {
  command_line_type(*app, "circle");
  ASSERT_TRUE(command_line_press(*app, "enter"));
  frame(400, 400, {0, 0});
  CommandLineState& cl = command_line_state(*app);
  EXPECT_TRUE(cl.option_rows.empty());
  ASSERT_TRUE(command_line_press(*app, "down"));  // opens the options
  frame(400, 400, {0, 0});
  ASSERT_EQ(cl.option_rows.size(), 3u);
  EXPECT_EQ(cl.option_rows[1].label, "2P");
  // The list stays where it opened while the pointer moves onto its rows.
  const CmdRect row = cl.option_rows[1].rect;
  EXPECT_GE(row.min_x, 418);
  const float cx = (row.min_x + row.max_x) / 2, cy = (row.min_y + row.max_y) / 2;
  frame(cx, cy, {1, 1});
  EXPECT_EQ(cl.option_rows[1].rect, row);
  EXPECT_EQ(cl.option_chips->highlighted, 1u);
  // The dark palette's see-through tooltip background and its selected-row blue.
  EXPECT_TRUE(drawn_in(IM_COL32(0x34, 0x3c, 0x4a, 240)));
  EXPECT_TRUE(drawn_in(IM_COL32(0x2f, 0x5e, 0xa8, 255)));
  EXPECT_FALSE(choose_dynamic_option_at(*app, row.min_x - 5, cy));
  ASSERT_TRUE(choose_dynamic_option_at(*app, cx, cy));
  EXPECT_FALSE(cl.option_chips);
  EXPECT_EQ(prompt().text, "Specify first end point of circle's diameter");
}

}  // namespace
}  // namespace quodra::ui
