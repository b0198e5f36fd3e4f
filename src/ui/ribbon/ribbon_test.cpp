#include "ui/ribbon/ribbon.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "engine/sysvars/sysvar_access.h"
#include "ui/ribbon/current_property_control.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

// Frames of one toolkit context drawing the ribbon across the top, with the pointer where
// the test puts it; a drawing is open and the ribbon is switched on.
struct RibbonFrames {
  testing::HeadlessFrame frame;
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  float width = 1200;
  float height = 0;

  RibbonFrames() {
    engine::new_drawing_document(app->session, true);
    app->flags.show_ribbon = true;
    draw();
  }
  void draw(ImVec2 mouse = {-1, -1}, bool down = false) {
    ImGui::GetIO().DisplaySize = ImVec2(std::max(width, 1200.0f), 800);
    frame.next(mouse, down);
    observe_frame_start(app->control);
    height = show_ribbon_strip(*app, 0, 0, width);
  }
  const ObservedElement* listed(std::string_view label) const {
    for (const ObservedElement& e : app->control.observed)
      if (e.label == label) return &e;
    return nullptr;
  }
  // Presses and lets go on the control listed under `label`, then draws a frame more.
  void click(std::string_view label) {
    const ObservedElement* e = listed(label);
    ASSERT_NE(e, nullptr) << label;
    const ImVec2 at(e->left + e->width / 2, e->top + e->height / 2);
    draw(at, true);
    draw(at, false);
    draw(at, false);
  }
};

TEST(Ribbon, TabsSwitchAndButtonsRunTheirCommands) {
  RibbonFrames f;
  f.width = 1600;
  EXPECT_EQ(f.height, kRibbonHeight);
  ASSERT_NE(f.listed("Home"), nullptr);
  EXPECT_EQ(f.listed("Home")->selected, true);
  EXPECT_EQ(f.listed("Layout"), nullptr);  // model space: no Layout tab

  f.click("View");
  EXPECT_EQ(f.app->flags.ribbon_tab, "View");
  ASSERT_NE(f.listed("Status Bar"), nullptr);  // the View panels show at once
  EXPECT_EQ(f.listed("Line"), nullptr);
  f.click("Status Bar");
  EXPECT_FALSE(f.app->flags.show_status_bar);

  f.click("Home");
  f.click("Line");
  ASSERT_TRUE(f.app->session.running);
  EXPECT_EQ(f.app->session.running->name, "line");
}

TEST(Ribbon, SplitButtonsRunTheirEntries) {
  RibbonFrames f;
  f.click("Circle options");
  EXPECT_FALSE(f.app->session.running);  // the drop-down part only opens the list
  f.click("2 Points");
  ASSERT_TRUE(f.app->session.running);
  EXPECT_EQ(f.app->session.running->name, "circle.2p");
}

TEST(Ribbon, MinimizeAndRestore) {
  RibbonFrames f;
  f.click("Minimize the ribbon");
  EXPECT_TRUE(f.app->flags.ribbon_minimized);
  EXPECT_EQ(f.height, kRibbonTabRowHeight);
  // The window itself is as low as the strip, so it covers nothing below it.
  ASSERT_NE(f.listed("Ribbon"), nullptr);
  EXPECT_FLOAT_EQ(f.listed("Ribbon")->height, kRibbonTabRowHeight);
  EXPECT_EQ(f.listed("Line"), nullptr);
  // A double click on a tab of the minimized ribbon restores it and leaves it restored.
  const ObservedElement home = *f.listed("Home");
  const ImVec2 at(home.left + 4, home.top + 4);
  for (int i = 0; i < 2; ++i) {
    f.draw(at, true);
    f.draw(at, false);
  }
  EXPECT_FALSE(f.app->flags.ribbon_minimized);
  EXPECT_EQ(f.height, kRibbonHeight);
  // Later, a double click on the current tab minimizes it.
  for (int i = 0; i < 60; ++i) f.draw();
  for (int i = 0; i < 2; ++i) {
    f.draw(at, true);
    f.draw(at, false);
  }
  EXPECT_TRUE(f.app->flags.ribbon_minimized);
  EXPECT_EQ(f.app->flags.ribbon_tab, "Home");
  f.click("Show the full ribbon");
  EXPECT_FALSE(f.app->flags.ribbon_minimized);
}

TEST(Ribbon, LayoutTabOnlyInALayout) {
  RibbonFrames f;
  f.app->session.current_document()->current_layout = "Layout1";
  f.draw();
  f.click("Layout");
  EXPECT_EQ(f.app->flags.ribbon_tab, "Layout");
  ASSERT_NE(f.listed("New Layout"), nullptr);
  f.app->session.current_document()->current_layout.reset();
  f.draw();
  EXPECT_EQ(f.app->flags.ribbon_tab, "Home");
  EXPECT_EQ(f.listed("Layout"), nullptr);
  EXPECT_NE(f.listed("Line"), nullptr);
  // A stored name that is no tab shows the Home panels, no tab current.
  f.app->flags.ribbon_tab = "Express";
  f.draw();
  EXPECT_NE(f.listed("Line"), nullptr);
  EXPECT_EQ(f.listed("Home")->selected, false);
}

TEST(Ribbon, NarrowWindowsCollapseThenOverflow) {
  RibbonFrames f;
  const RibbonTab& home = *find_ribbon_tab("Home");
  const std::vector<std::uint8_t> wide = ribbon_panel_levels(home, 4000);
  EXPECT_EQ(wide, std::vector<std::uint8_t>(home.panels.size(), kPanelFull));
  // Clipboard gives up room first and Draw last.
  const std::vector<std::uint8_t> middle = ribbon_panel_levels(home, 1000);
  EXPECT_GT(middle.back(), kPanelFull);
  EXPECT_EQ(middle.front(), kPanelFull);
  f.width = 300;
  f.draw();
  ASSERT_NE(f.listed("More panels"), nullptr);
  f.click("Draw");  // collapsed to its button, which opens the whole panel
  f.click("Line");
  ASSERT_TRUE(f.app->session.running);
  EXPECT_EQ(f.app->session.running->name, "line");
  engine::cancel_command(f.app->session);
  EXPECT_EQ(f.listed("Match Properties"), nullptr);
  f.click("More panels");
  f.click("Match Properties");  // drawn in the menu of the panels with no room
  ASSERT_TRUE(f.app->session.running);
  EXPECT_EQ(f.app->session.running->name, "matchprop");
  EXPECT_EQ(f.listed("Match Properties"), nullptr);  // the pick closed the menu
}

TEST(Ribbon, PanelToolsAndPropertyControls) {
  RibbonFrames f;
  f.click("Draw options");  // the title strip opens the further tools
  f.click("Construction Line");
  ASSERT_TRUE(f.app->session.running);
  EXPECT_EQ(f.app->session.running->name, "xline");
  engine::cancel_command(f.app->session);
  // The colour control shows the current colour, lists the standard colours and sets one
  // through the `color` command.
  f.width = 4000;
  f.draw();
  f.click("Color");
  ASSERT_NE(f.listed("ByLayer"), nullptr);
  EXPECT_EQ(f.listed("ByLayer")->selected, true);
  EXPECT_GE(f.listed("ByLayer")->width, 188);  // the pop-up is at least 200 points wide
  f.click("Green");
  EXPECT_EQ(engine::get_system_variable(f.app->session, "CECOLOR"), nlohmann::json("3"));
  EXPECT_EQ(f.listed("Green"), nullptr);  // the pick closed the pop-up
  // "More Colors..." gives way to the whole picker while the pop-up stays open; a colour
  // chosen there, or the pop-up closed without a choice, brings the short list back.
  f.click("Color");
  f.click("More Colors...");
  EXPECT_NE(f.listed("Color 30"), nullptr);
  EXPECT_EQ(f.listed("More Colors..."), nullptr);
  f.draw();  // the wider pop-up settles
  f.click("Color 30");
  EXPECT_EQ(engine::get_system_variable(f.app->session, "CECOLOR"), nlohmann::json("30"));
  f.click("Color");
  f.click("More Colors...");
  f.draw();
  f.click("Color 255");  // the standard row's last swatch, past a 300-point pop-up
  EXPECT_EQ(engine::get_system_variable(f.app->session, "CECOLOR"), nlohmann::json("255"));
  f.click("Color");
  EXPECT_NE(f.listed("More Colors..."), nullptr);
  f.click("More Colors...");
  f.click("Color");  // a click on the box closes the pop-up
  EXPECT_EQ(f.listed("Color 30"), nullptr);
  f.click("Color");
  EXPECT_EQ(f.listed("Color 30"), nullptr);
  ASSERT_NE(f.listed("More Colors..."), nullptr);
  ASSERT_NE(f.listed("ByLayer"), nullptr);
  EXPECT_LT(f.listed("ByLayer")->width, 288);  // narrow again, not the picker's 300
  f.click("Color");
  // The layer control lists the drawing's layers with their toggles; a name makes it current.
  ASSERT_TRUE(engine::run_command_handler(f.app->session, "layer.new", nlohmann::json{{"name", "Walls"}}));
  f.draw();
  f.click("Layer");
  ASSERT_NE(f.listed("Walls"), nullptr);
  f.click("Walls");
  EXPECT_EQ(engine::get_system_variable(f.app->session, "CLAYER"), nlohmann::json("Walls"));
  // A footer entry opens its manager.
  f.click("Layer");
  f.click("Layer Properties Manager");
  EXPECT_EQ(f.listed("Walls"), nullptr);
}

TEST(Ribbon, OffTakesNoRoom) {
  RibbonFrames f;
  f.app->flags.show_ribbon = false;
  f.draw();
  EXPECT_EQ(f.height, 0);
  EXPECT_EQ(f.listed("Home"), nullptr);
}

}  // namespace
}  // namespace quodra::ui
