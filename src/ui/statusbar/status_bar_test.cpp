#include "ui/statusbar/status_bar.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/run_commands.h"
#include "ui/testing/pointer_frames.h"

namespace quodra::ui {
namespace {

std::vector<std::string> observed_labels(const AppState& app, std::string_view role) {
  std::vector<std::string> out;
  for (const ObservedElement& e : app.control.observed)
    if (e.role == role) out.push_back(e.label);
  return out;
}

bool has(const std::vector<std::string>& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST(StatusBar, DrawsTabsReadoutAndTogglesForItsWidth) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(run_command_from_ui(*app, "layout.new", nlohmann::json{{"name", "Sheet A"}}));
  // The current layout is always among the tabs drawn, however many come before it.
  ASSERT_TRUE(run_command_from_ui(*app, "layout.set", nlohmann::json{{"name", "Sheet A"}}));
  set_status_message(*app, "Saved plan.dxf");
  for (float width : {759.0f, 760.0f}) {
    testing::HeadlessFrame frame;
    observe_frame_start(app->control);
    EXPECT_EQ(show_status_bar(*app, 0, 800, width), kStatusBarHeight);
    const std::vector<std::string> buttons = observed_labels(*app, "button"), tabs = observed_labels(*app, "tab");
    EXPECT_TRUE(has(tabs, "Model") && has(tabs, "Sheet A")) << width;
    EXPECT_EQ(observed_labels(*app, "status"), std::vector<std::string>{"Saved plan.dxf"});
    EXPECT_TRUE(has(buttons, "Grid (F7)") && has(buttons, "Drafting Settings"));
    EXPECT_TRUE(has(buttons, "PAPER")) << "the model/paper switch of a paper layout";
    EXPECT_EQ(has(buttons, "More status bar buttons"), width < 760) << width;
    EXPECT_EQ(has(buttons, "Isometric Drafting"), width >= 760) << width;
  }
  // The tool-sets interface makes layouts from the left end and after "Model" as well.
  app->flags.ribbon_workspace = false;
  {
    testing::HeadlessFrame frame;
    observe_frame_start(app->control);
    show_status_bar(*app, 0, 800, 1000);
    const std::vector<std::string> buttons = observed_labels(*app, "button");
    EXPECT_EQ(std::count(buttons.begin(), buttons.end(), "New layout"), 2);
    EXPECT_TRUE(has(buttons, "Layout list"));
  }
  app->flags.show_status_bar = false;
  testing::HeadlessFrame frame;
  EXPECT_EQ(show_status_bar(*app, 0, 800, 900), 0);
}

// A layout tab's right-click menu is that layout's; its entry runs once the bar is drawn,
// as the typed LAYOUT command it answers. The model tab has no layout to rename.
TEST(StatusBar, LayoutTabMenus) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(run_command_from_ui(*app, "layout.new", nlohmann::json{{"name", "Sheet A"}}));
  testing::PointerFrames f(*app, {1, 1});
  f.body = [&] { show_status_bar(*app, 0, kStatusBarHeight, 1000); };
  f.build();
  ASSERT_TRUE(f.find("Sheet A", "tab"));
  f.right_click(testing::element_centre(*f.find("Sheet A", "tab")));
  ASSERT_TRUE(f.find("Rename Layout", "menuitem"));
  EXPECT_TRUE(f.find("Print...", "menuitem"));
  f.click(testing::element_centre(*f.find("Rename Layout", "menuitem")));
  ASSERT_TRUE(app->session.running);
  EXPECT_EQ(engine::active_prompt(app->session)->text, "Enter new layout name");
  ASSERT_TRUE(submit_command_line(*app, "Plan"));
  f.build();
  EXPECT_TRUE(f.find("Plan", "tab"));
  EXPECT_FALSE(f.find("Sheet A", "tab"));

  f.right_click(testing::element_centre(*f.find("Model", "tab")));
  EXPECT_FALSE(f.find("Rename Layout", "menuitem"));
  ASSERT_TRUE(f.find("New Layout", "menuitem"));
  const std::size_t layouts = app->session.current_document()->drawing->layouts.size();
  f.click(testing::element_centre(*f.find("New Layout", "menuitem")));
  const engine::DocumentSlot* slot = app->session.current_document();
  ASSERT_EQ(slot->drawing->layouts.size(), layouts + 1);
  EXPECT_EQ(slot->current_layout, slot->drawing->layouts.back().name) << "the new layout is made current";
}

}  // namespace
}  // namespace quodra::ui
