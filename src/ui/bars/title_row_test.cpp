/*
 * Checks the title row on two levels: layout and labels from plain values, then complete interface
 * frames whose clicks must change the application or the drawing. The frame tests set flags
 * directly on the shared fixture's state and build frames before looking elements up by role and
 * label. Where a command should or should not run, the number of objects in the drawing tells.
 */
#include "ui/bars/title_row.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "ui/frame/interface_frames_for_tests.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/window_frame.h"

namespace quodra::ui {
namespace {

TEST(TitleRow, PlacesAndTooltips) {
  // Ties the rectangle of index 5 below to the Undo command.
  EXPECT_EQ(QUICK_ACCESS_ITEMS[5].id, "u");
  // Item 0 starts at 100 + 47 = 147, and item 5 lies 5 * 25 further, at 272. A middle of 15 gives
  // 3 to 27.
  const dock::ScreenRect first = quick_access_item_rect(100, 15, 0), undo = quick_access_item_rect(100, 15, 5);
  EXPECT_EQ(first.min_x, 147);
  EXPECT_EQ(first.max_x, 171);
  EXPECT_EQ(undo.min_x, 272);
  EXPECT_EQ(undo.min_y, 3);
  EXPECT_EQ(undo.max_y, 27);

  // The assistant is 50 + 32 = 82 wide and ends at 990, so it starts at 908. Help ends 6 before
  // that and is 24 wide.
  const TitleRowRightRects r = title_row_right_rects(50, 0, 30, 1000);
  EXPECT_EQ(r.assistant.max_x, 990);
  EXPECT_EQ(r.assistant.min_x, 908);
  EXPECT_EQ(r.assistant.min_y, 3);
  EXPECT_EQ(r.help.max_x, 902);
  EXPECT_EQ(r.help.min_x, 878);

  auto app = new_app_state(engine::new_session());
  // The catalog's shortcut of a catalog command, the interface table's of an interface one.
  EXPECT_EQ(labelled_with_shortcut(*app, "u", "Undo", false), "Undo (Ctrl+Z)");
  EXPECT_EQ(labelled_with_shortcut(*app, "ui.panel.assistant", "Scrivel", false), "Scrivel (Ctrl+5)");
  EXPECT_EQ(labelled_with_shortcut(*app, "saveas", "Save As", false), "Save As (Ctrl+Shift+S)");
  EXPECT_EQ(labelled_with_shortcut(*app, "ui.dialog.layers", "Layers", false), "Layers");
}

// The count covers everything in the model; it equals the number of lines because these tests draw
// nothing else.
struct TitleRowFrames : testing::BarFrames {
  std::size_t lines() { return app->session.current_document()->drawing->model.count(); }
};

TEST_F(TitleRowFrames, QuickAccessUndoTakesBackTheLineUnlessItCannotRun) {
  app->flags.ribbon_workspace = true;
  ASSERT_TRUE(run_command_from_ui(*app, "line", nlohmann::json{{"points", {{0, 0}, {10, 5}}}}));
  ASSERT_EQ(lines(), 1u);
  build();
  build();
  // While the assistant works Undo is dimmed and takes no click.
  app->assistant_turn = AssistantTurn{app->session.current_document()->id, false};
  build();
  const ObservedElement* undo = listed("button", "Undo");
  ASSERT_TRUE(undo);
  EXPECT_FALSE(undo->enabled);
  // Worked out before the next frames are built, so the pointer position does not rely on the old
  // listing.
  const ImVec2 over(undo->left + undo->width / 2, undo->top + undo->height / 2);
  build(over);
  build(over);
  // Dear ImGui keeps a window after it was last shown, so finding it is not enough; Active tells
  // that it is in use now.
  const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
  EXPECT_TRUE(tip && tip->Active) << "a dimmed item still shows its tooltip";
  // The click helper succeeds on the dimmed button too, so the unchanged line count is what proves
  // that nothing ran.
  ASSERT_TRUE(click("button", "Undo"));
  EXPECT_EQ(lines(), 1u);

  // The same click then takes the line back, which shows that the dimming stopped it before and
  // not a missed position.
  app->assistant_turn.reset();
  build();
  ASSERT_TRUE(listed("button", "Undo")->enabled);
  ASSERT_TRUE(click("button", "Undo"));
  EXPECT_EQ(lines(), 0u);
}

// Three clicks on the button open, close and reopen the menu, and the flag must survive them all.
// It starts true, so the item's click has to bring it to false.
TEST_F(TitleRowFrames, CustomizeMenuFlipsTheMenuBarOnlyWhenItsItemIsClicked) {
  app->flags.ribbon_workspace = true;
  app->flags.in_window_menu = true;
  build();
  build();
  ASSERT_TRUE(click("button", "Customize Quick Access Toolbar"));
  const ObservedElement* item = listed("menuitem", "Show Menu Bar");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->selected, true);
  // A second click on the button closes the menu and changes nothing.
  ASSERT_TRUE(click("button", "Customize Quick Access Toolbar"));
  EXPECT_FALSE(listed("menuitem", "Show Menu Bar"));
  EXPECT_TRUE(app->flags.in_window_menu);

  ASSERT_TRUE(click("button", "Customize Quick Access Toolbar"));
  ASSERT_TRUE(click("menuitem", "Show Menu Bar"));
  EXPECT_FALSE(app->flags.in_window_menu);
  EXPECT_FALSE(listed("menuitem", "Show Menu Bar"));
}

// The ribbon workspace's application strip: a bar of its own without the program's
// window frame, the window's caption with it; short only while the shell asks.
TEST_F(TitleRowFrames, TheApplicationStripIsShortOnlyWhileTheShellAsksForIt) {
  app->flags.ribbon_workspace = true;
  auto frame = std::make_shared<WindowFrame>();
  const struct {
    bool own_frame, short_strip;
    const char *role, *label;
    float height;
  } cases[] = {
      {false, false, "toolbar", "Title Row", 30},
      {true, false, "titlebar", "Title Bar", 30},
      {true, true, "titlebar", "Title Bar", 28},
  };
  for (const auto& c : cases) {
    // Set in each case, because the cases share one frame object and a value would carry over.
    frame->shell.short_app_strip = c.short_strip;
    // With no frame the panel falls back to its own side bar, announced as "Title Row"; with one
    // the row sits in the caption.
    app->window_frame = c.own_frame ? frame : nullptr;
    build();
    build();
    const ObservedElement* strip = listed(c.role, c.label);
    ASSERT_TRUE(strip) << c.label;
    EXPECT_EQ(strip->height, c.height) << c.label << " " << c.short_strip;
    if (c.own_frame) {
      ASSERT_TRUE(listed("button", "Close"));
      EXPECT_EQ(listed("button", "Close")->height, c.height) << "the window buttons fill the strip";
    }
  }
}

TEST_F(TitleRowFrames, TitleToolbarOfTheToolSetsWorkspaceRunsItsCommands) {
  app->flags.ribbon_workspace = false;
  ASSERT_TRUE(run_command_from_ui(*app, "line", nlohmann::json{{"points", {{0, 0}, {10, 5}}}}));
  build();
  build();
  // The application button belongs to the ribbon row, so its absence shows that the row was not
  // drawn.
  EXPECT_FALSE(listed("button", "Application Menu"));
  // This toolbar announces its buttons with the shortcut in the label, unlike the plain "Undo" of
  // the ribbon row.
  ASSERT_TRUE(click("button", "Undo (Ctrl+Z)"));
  EXPECT_EQ(lines(), 0u);
  ASSERT_TRUE(click("button", "Redo (Ctrl+Shift+Z)"));
  EXPECT_EQ(lines(), 1u);
}

}  // namespace
}  // namespace quodra::ui
