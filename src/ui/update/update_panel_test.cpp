#include "ui/update/update_panel.h"

#include <gtest/gtest.h>

#include "engine/session/session.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/update/update_panel_for_tests.h"
#include "update/app_descriptor.h"
#include "update/updater.h"

namespace quodra::ui {
namespace {

TEST(UpdatePanel, PromptPaletteFollowsThemeAndAccent) {
  struct Case {
    std::optional<Rgb3> accent;
    Rgb3 on_accent;
  };
  const Case cases[] = {
      {std::nullopt, {0, 0, 0}},          // the default blue (52,120,246): black contrasts more
      {Rgb3{36, 107, 71}, {255, 255, 255}},  // this program's green
      {Rgb3{255, 255, 255}, {0, 0, 0}},
      {Rgb3{0, 0, 0}, {255, 255, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(prompt_palette(true, c.accent).on_accent, c.on_accent);
  EXPECT_EQ(prompt_palette(true, std::nullopt).accent, (Rgb3{52, 120, 246}));
  const PromptPalette dark = prompt_palette(true, std::nullopt), light = prompt_palette(false, std::nullopt);
  EXPECT_EQ(dark.background, (Rgb3{26, 26, 28}));
  EXPECT_EQ(light.background, (Rgb3{255, 255, 255}));
  EXPECT_EQ(light.text, (Rgb3{20, 20, 25}));
  EXPECT_FALSE(light.dark);
}

// The window sits in the middle of the screen; the dimmed backdrop covers the rest.
TEST(UpdatePanel, ClickOnTheBackdropClosesTheCheckResultWindow) {
  struct Case {
    update::UpdateStatus status;
    ImVec2 at;
    CheckResultChoice expected;
  };
  const Case cases[] = {
      {update::StatusUpToDate{}, {5, 5}, CheckResultChoice::Close},
      {update::StatusChecking{}, {200, 500}, CheckResultChoice::Close},
      {update::StatusUpToDate{}, {600, 400}, CheckResultChoice::None},  // inside the window
  };
  for (const Case& c : cases) {
    std::unique_ptr<AppState> app = new_app_state(engine::new_session());
    testing::HeadlessFrame frame;
    const update::AppDescriptor program;
    update::Updater updater(program, "1.0.12");
    updater.status = c.status;
    CheckResultChoice choice = CheckResultChoice::None;
    auto draw = [&](ImVec2 mouse, bool down) {
      frame.next(mouse, down);
      if (const CheckResultChoice now = check_result_window(*app, updater, false); now != CheckResultChoice::None)
        choice = now;
    };
    draw({-1, -1}, false);
    draw(c.at, false);
    EXPECT_EQ(choice, CheckResultChoice::None);
    draw(c.at, true);
    draw(c.at, true);
    draw(c.at, false);
    EXPECT_EQ(choice, c.expected) << c.at.x << "," << c.at.y;
  }
}

}  // namespace
}  // namespace quodra::ui
