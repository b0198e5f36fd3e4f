#include "ui/bars/title_toolbar.h"

#include <gtest/gtest.h>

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
    for (const ToolbarCommand& c : TITLE_TOOLBAR_COMMANDS)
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

}  // namespace
}  // namespace quodra::ui
