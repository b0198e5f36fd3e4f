#include "ui/statusbar/status_bar.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/session/operations.h"
#include "ui/control/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {
namespace {

std::vector<std::string> observed_labels(const AppState& app, std::string_view role) {
  std::vector<std::string> out;
  for (const ObservedElement& e : app.control.observed)
    if (e.role == role) out.push_back(e.label);
  return out;
}

bool has(const std::vector<std::string>& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST(StatusBar, ElidesLongNames) {
  testing::HeadlessFrame frame;
  const ElidedText shortname = elide_single_line("Layout1", 12.5f, 150);
  EXPECT_FALSE(shortname.cut);
  EXPECT_EQ(shortname.text, "Layout1");
  const std::string long_name(80, 'W');
  const ElidedText cut = elide_single_line(long_name, 12.5f, 150);
  EXPECT_TRUE(cut.cut);
  EXPECT_TRUE(cut.text.ends_with("\u2026"));
  EXPECT_LE(cut.width, 150);
  EXPECT_GT(cut.text.size(), 4u);
  EXPECT_EQ(elide_single_line(long_name, 12.5f, -5).text, "\u2026");
}

TEST(StatusBar, DrawsTabsReadoutAndTogglesForItsWidth) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(run_command_from_ui(*app, "layout.new", nlohmann::json{{"name", "Sheet A"}}));
  // The current layout is always among the tabs drawn, however many come before it.
  ASSERT_TRUE(run_command_from_ui(*app, "layout.set", nlohmann::json{{"name", "Sheet A"}}));
  set_status_message(*app, "Saved plan.dxf");
  for (float width : {759.0f, 760.0f}) {
    testing::HeadlessFrame frame;
    observe_frame_start(*app);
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
    observe_frame_start(*app);
    show_status_bar(*app, 0, 800, 1000);
    const std::vector<std::string> buttons = observed_labels(*app, "button");
    EXPECT_EQ(std::count(buttons.begin(), buttons.end(), "New layout"), 2);
    EXPECT_TRUE(has(buttons, "Layout list"));
  }
  app->flags.show_status_bar = false;
  testing::HeadlessFrame frame;
  EXPECT_EQ(show_status_bar(*app, 0, 800, 900), 0);
}

}  // namespace
}  // namespace quodra::ui
