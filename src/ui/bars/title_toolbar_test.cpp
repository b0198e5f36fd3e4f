#include "ui/bars/title_toolbar.h"

#include <gtest/gtest.h>

#include "engine/session/operations.h"
#include "ui/menus/popup_lists.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

TEST(TitleToolbar, GroupsKeptOnTheRowByItsWidth) {
  const std::array<float, kToolbarGroups> widths = toolbar_group_widths();
  EXPECT_EQ(widths, (std::array<float, kToolbarGroups>{122, 58, 122, 122, 58, 122, 90, 26}));
  struct Case {
    float available;
    std::optional<std::size_t> kept;
  } cases[] = {
      {1000, 8},  // 720 of groups and 7 gaps of 24
      {888, 8},   // exactly
      {887, 6},   // the seventh group with its gap passes 887 − 30 by 5 points
      {400, 2},   // 146 and 228 fit in 370, three groups need 374
      {176, 1},
      {100, 0},   // only the overflow button
      {30, 0},
      {25, std::nullopt},  // the compact menu
      {0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(fit_with_overflow(widths, c.available, 24, 30), c.kept) << c.available;
  EXPECT_EQ(fit_with_overflow({}, 0, 24, 30), 0u);
}

TEST(TitleToolbar, LabelsCarryShortcutsInThePlatformsNotation) {
  auto command = [](std::string_view id) {
    for (std::span<const ToolbarCommand> group : TOOLBAR_GROUPS)
      for (const ToolbarCommand& c : group)
        if (c.id == id) return c;
    ADD_FAILURE() << id;
    return ToolbarCommand{};
  };
  EXPECT_EQ(toolbar_button_label(command("u"), false), "Undo (Ctrl+Z)");
  EXPECT_EQ(toolbar_button_label(command("redo"), false), "Redo (Ctrl+Shift+Z)");
  EXPECT_EQ(toolbar_button_label(command("u"), true), "Undo (\u2318Z)");
  EXPECT_EQ(toolbar_button_label(command("redo"), true), "Redo (\u21e7\u2318Z)");
  EXPECT_EQ(toolbar_button_label(command("plot"), false), "Print");
}

// Too narrow for even the overflow button, the row still offers every command: all of
// them in one row that scrolls sideways within the bar, each running its command.
TEST(TitleToolbar, NarrowRowScrollsThroughEveryCommand) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  testing::PointerFrames f(*app, {150, 120});
  f.body = [&] { show_title_bar_and_toolbar(*app, 0, 0, 150, 28, 34); };
  f.build();
  const std::vector<ObservedElement> buttons = f.listed("button");
  ASSERT_EQ(buttons.size(), 24u);
  EXPECT_EQ(buttons.front().label, "New Drawing (Ctrl+N)");
  EXPECT_EQ(buttons.front().left, 4);
  EXPECT_GE(buttons.front().top, 28);
  EXPECT_LE(buttons.front().top + buttons.front().height, 28 + 34);
  EXPECT_FALSE(f.find("More toolbar commands", "button"));

  // Scrolled far enough, a command near the end comes into reach.
  const char* label = "Measure Distance";
  ASSERT_TRUE(f.find(label, "button"));
  EXPECT_GT(f.find(label, "button")->left, 150) << "beyond the bar until scrolled";
  for (int i = 0; i < 60 && f.find(label, "button")->left + 26 > 146; ++i) {
    ImGui::Render();  // a wheel step given before the frame begins, which takes it in
    ImGui::GetIO().MousePos = {75, 45};
    ImGui::GetIO().MouseWheelH = -2;
    ImGui::NewFrame();
    f.draw();
  }
  const ObservedElement* dist = f.find(label, "button");
  ASSERT_LE(dist->left + dist->width, 146);
  ASSERT_GE(dist->left, 4);
  f.click(testing::element_centre(*dist));
  ASSERT_TRUE(app->session.running);
  EXPECT_EQ(app->session.running->name, "dist");
}

TEST(TitleToolbar, TheGroupsThatDoNotFitAreButtonsOfTheMorePopupAndRunTheirCommand) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  testing::PointerFrames f(*app);
  f.body = [&] { show_title_bar_and_toolbar(*app, 0, 0, 520, 0, 40); };
  f.build();
  const ObservedElement* more = f.find("More toolbar commands", "button");
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(f.find("Help", "button"), nullptr);
  f.click(testing::element_centre(*more));
  // The popup's entries are its own buttons, labelled without the row's shortcuts.
  const ObservedElement* help = f.find("Help", "button");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(f.find("Help", "menuitem"), nullptr);
  const ObservedElement* dist = f.find("Measure Distance", "button");
  ASSERT_NE(dist, nullptr);
  f.click(testing::element_centre(*dist));
  EXPECT_EQ(f.find("Help", "button"), nullptr);
  ASSERT_TRUE(app->session.running);
  EXPECT_EQ(app->session.running->name, "dist");
}

// Pan picked while a command waits pans inside it, as from the menus; the command goes on.
TEST(TitleToolbar, PanWhileACommandWaitsRunsInsideIt) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(engine::start_command(app->session, "line"));
  testing::PointerFrames f(*app);
  f.body = [&] { show_title_bar_and_toolbar(*app, 0, 0, 1200, 28, 34); };
  f.build();
  const ObservedElement* pan = f.find("Pan", "button");
  ASSERT_NE(pan, nullptr);
  f.click(testing::element_centre(*pan));
  ASSERT_TRUE(app->session.suspended);
  EXPECT_EQ(app->session.suspended->name, "line");
}

// While a dialog of the open-dialog slot is shown the toolbar is dimmed and runs nothing;
// the control channel working through the dialog still reaches it.
TEST(TitleToolbar, WaitsDimmedWhileADialogIsShown) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  app->dialog_windows = {1};
  testing::PointerFrames f(*app);
  f.body = [&] { show_title_bar_and_toolbar(*app, 0, 0, 1200, 28, 34); };
  f.build();
  const ObservedElement* dist = f.find("Measure Distance", "button");
  ASSERT_NE(dist, nullptr);
  EXPECT_FALSE(dist->enabled);
  f.click(testing::element_centre(*dist));
  EXPECT_FALSE(app->session.running);
  app->inside_control_request = true;
  f.build();
  EXPECT_TRUE(f.find("Measure Distance", "button")->enabled);
}

}  // namespace
}  // namespace quodra::ui
