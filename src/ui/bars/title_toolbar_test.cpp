#include "ui/bars/title_toolbar.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/session/operations.h"
#include "ui/menus/popup_lists.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

// Picks "Measure Distance" in an open toolbar menu: the menu (whose `entry` is gone) closes
// and DIST runs.
void choose_measure_distance(testing::PointerFrames& f, AppState& app, std::string_view entry) {
  const ObservedElement* dist = f.find("Measure Distance", "button");
  ASSERT_NE(dist, nullptr);
  f.click(testing::element_centre(*dist));
  EXPECT_EQ(f.find(entry, "button"), nullptr);
  ASSERT_TRUE(app.session.running);
  EXPECT_EQ(app.session.running->name, "dist");
}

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

// Too narrow for even the overflow button, the row is one menu of every command. The
// row's own width decides that, and then no other control lies over the menu's button;
// where only the controls leave too little, the button keeps to their left.
TEST(TitleToolbar, NarrowRowIsAMenuOfEveryCommand) {
  struct Case {
    float right, title;
    bool controls;
  } cases[] = {{150, 28, false}, {49, 0, false}, {70, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right);
    auto app = new_app_state(engine::new_session());
    engine::new_drawing_document(app->session, true);
    testing::PointerFrames f(*app, {c.right, 400});
    f.body = [&] { show_title_bar_and_toolbar(*app, 0, 0, c.right, c.title, 34); };
    f.build();
    const std::vector<ObservedElement> row = f.listed("button");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].label, "More toolbar commands");
    EXPECT_EQ(row[0].left, 4);
    EXPECT_GE(row[0].top, c.title);
    EXPECT_LE(row[0].top + row[0].height, c.title + 34);
    const ObservedElement* scale = f.find("Annotation scale", "combobox");
    ASSERT_EQ(scale != nullptr, c.controls);
    if (scale) {
      EXPECT_LE(row[0].left + row[0].width, scale->left);
    }

    f.click(testing::element_centre(row[0]));
    EXPECT_EQ(f.listed("button").size(), 1u + 24u);
    choose_measure_distance(f, *app, "Measure Distance");
  }
}

// Widths beyond what a row can hold give the compact menu, never a partial row.
TEST(TitleToolbar, FitRefusesWidthsBeyondItsLimits) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<float> widths;
    float available;
    std::optional<std::size_t> kept;
  };
  const std::vector<Case> cases = {
      {{std::numeric_limits<float>::quiet_NaN(), 10}, 100, std::nullopt},
      {{inf}, 1e9, std::nullopt},
      {{-5, 10}, 100, std::nullopt},
      {{0, 10}, 100, std::nullopt},
      {{2e6}, 1e9, std::nullopt},
      {{1e6}, 1e9, 1},
      {std::vector<float>(4097, 1), 1e9, std::nullopt},
      {std::vector<float>(4096, 1), 1e9, 4096},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fit_with_overflow(c.widths, c.available, 1, 30), c.kept)
        << c.widths.size() << " widths, first " << c.widths.front();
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
  choose_measure_distance(f, *app, "Help");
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
