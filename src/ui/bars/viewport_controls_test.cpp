/*
 * Checks the scale table and its labels on their own, then drives the controls through whole
 * interface frames. The fixture's `draw` puts the controls and the New layout button into one
 * window; a test builds a frame, clicks an element by role and label, and reads the outcome from
 * the drawing or from the next frame. What a test changes directly in the session, such as the
 * selection, shows only after another `build`.
 */
#include "ui/bars/viewport_controls.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_store.h"
#include "ui/frame/interface_frames_for_tests.h"
#include "ui/bars/window_bars.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {
namespace {

TEST(ViewportScales, ListsEndWithTheirLastGroup) {
  const std::vector<ScaleEntry> metric = viewport_scale_list(true), all = viewport_scale_list(false);
  ASSERT_EQ(metric.size(), 20u);
  EXPECT_EQ(metric.back().label, "100:1");
  ASSERT_EQ(all.size(), 43u);
  EXPECT_EQ(all.back().label, "1\" = 100'-0\"");
  EXPECT_EQ(all.back().scale, 1.0 / 1200);
  // A scale in two groups is named by the first.
  EXPECT_EQ(all.front().label, "1:1");
}

TEST(ViewportScales, LabelsNameListedScalesElseTheRatio) {
  const double inf = std::numeric_limits<double>::infinity();
  // 1/96 has a name in the full list only, so the metric case falls back to the ratio. 0.0007
  // gives 1 / 0.0007 = 1428.5714…, rounded to three decimals.
  struct Case {
    double scale;
    bool metric;
    const char* label;
  } cases[] = {
      {0.01, false, "1:100"},
      {0.01 * (1 + 1e-8), false, "1:100"},  // within a millionth
      {1.0 / 3, false, "1:3"},
      {3, false, "3:1"},
      {2.5, false, "2.5:1"},
      {1 / 3.25, false, "1:3.25"},
      {0.0007, false, "1:1428.571"},
      {1.0 / 96, false, "1/8\" = 1'-0\""},
      {1.0 / 96, true, "1:96"},
      {1, false, "1:1"},
      {0, false, "?"},
      {-0.5, false, "?"},
      {inf, false, "?"},
      {std::nan(""), true, "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(viewport_scale_label(c.scale, c.metric), c.label) << c.scale;
}

// A window of its own with the controls ending at (600, 50), and beside them the New
// layout button.
struct ViewportControlFrames : testing::BarFrames {
  float controls_x = 0, after_button = 0;
  // Not reset between frames, so a test can still read the name after later builds.
  std::optional<std::string> made;
  void SetUp() override {
    BarFrames::SetUp();
    draw = [this] {
      observe_frame_start(app->control);
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(800, 100));
      ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration);
      controls_x = show_viewport_controls(*app, 600, 50);
      // Set again in each frame because the button moves it on by 22, from 40 to 62.
      after_button = 40;
      new_layout_button(*app, after_button, 40, made);
      ImGui::End();
    };
  }
  // Looks the entity up on each call, so it reads the state after the last command; `h` must name
  // a viewport of the current drawing.
  const doc::Viewport& viewport(doc::Handle h) {
    return *(*doc::entity_by_handle(*app->session.current_document()->drawing, h))->kind.get_if<doc::Viewport>();
  }
};

TEST_F(ViewportControlFrames, NewLayoutThenLockAndScaleItsViewport) {
  build();
  EXPECT_EQ(controls_x, 600);  // no viewport in use: nothing drawn
  EXPECT_FALSE(listed("button", "Lock viewport"));
  EXPECT_EQ(after_button, 62);
  ASSERT_TRUE(click("button", "New layout"));
  ASSERT_TRUE(made);
  engine::DocumentSlot& slot = *app->session.current_document();
  // The new layout has to be current first: `status_viewport` takes a selected viewport only on a
  // paper layout.
  ASSERT_TRUE(run_command_from_ui(*app, "layout.set", nlohmann::json{{"name", *made}}));
  std::optional<doc::Handle> vp;
  const doc::EntityStore* paper = doc::space_entities(*slot.drawing, *made);
  ASSERT_TRUE(paper);
  // The viewport with id 1 is passed over, as the controls do not act on it.
  paper->for_each([&](const doc::Entity& e) {
    if (const auto* v = e.kind.get_if<doc::Viewport>(); v && v->id != 1) vp = e.handle;
  });
  ASSERT_TRUE(vp);
  slot.selection = {*vp};
  build();
  // The scale box ends at 600 − 24 = 576 and has a width of its own, so it begins to the left of
  // that.
  EXPECT_LT(controls_x, 600 - 24);
  ASSERT_TRUE(listed("combobox", "Viewport scale")->enabled);

  ASSERT_TRUE(click("combobox", "Viewport scale"));
  ASSERT_TRUE(click("listitem", "1:2"));
  EXPECT_DOUBLE_EQ(viewport(*vp).height / viewport(*vp).view_height, 0.5);
  build();
  EXPECT_EQ(listed("listitem", "1:2"), nullptr);  // the list closed

  ASSERT_TRUE(click("button", "Lock viewport"));
  EXPECT_TRUE(viewport(*vp).locked);
  // The padlock's label changes in the frame after the click, since the clicked frame had already
  // read the lock state.
  build();
  ASSERT_TRUE(listed("button", "Unlock viewport"));
  // A locked viewport's scale opens no list.
  EXPECT_FALSE(listed("combobox", "Viewport scale")->enabled);
  ASSERT_TRUE(click("combobox", "Viewport scale"));
  EXPECT_FALSE(listed("listitem", "1:2"));
}

TEST_F(ViewportControlFrames, NewLayoutLeavesTheNameWhenTheLayoutIsNotMade) {
  // A name put in beforehand tells "left alone" from "cleared" or "overwritten".
  made = "kept";
  ASSERT_TRUE(run_command_from_ui(*app, "close", nlohmann::json::object()));
  build();
  ASSERT_TRUE(click("button", "New layout"));
  EXPECT_EQ(made, "kept");
}

}  // namespace
}  // namespace quodra::ui
