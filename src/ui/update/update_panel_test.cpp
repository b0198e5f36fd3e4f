/*
 * Exercises the update panel without a visible desktop: the palette is compared as plain values,
 * the check-result window is drawn in headless frames, and the install step is called directly on
 * an updater. Each window or install test builds its own application state and updater, then sets
 * the updater's public fields to reach the wanted state instead of contacting a release host.
 * Results are read from the returned choice, from the observed interface elements or from the
 * offer's note.
 */
#include "ui/update/update_panel.h"

#include <gtest/gtest.h>

#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/run_commands.h"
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
  // By the WCAG contrast formula the default blue has a luminance of about 0.21, giving roughly
  // 5.2:1 against black and 4.1:1 against white. The green has about 0.11, so white wins there
  // with roughly 6.4:1 against 3.3:1.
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
    // Keeps the last choice other than None, because a click is reported in one frame and a later
    // frame's None must not erase it. Escape is passed as false, so a Close here has to come from
    // the mouse.
    auto draw = [&](ImVec2 mouse, bool down) {
      frame.next(mouse, down);
      if (const CheckResultChoice now = check_result_window(*app, updater, false); now != CheckResultChoice::None)
        choice = now;
    };
    // The pointer starts off screen and then hovers with the button up, which must choose nothing.
    // Press, hold and release follow as separate frames so that the window sees a whole click,
    // whichever of them it reacts to.
    draw({-1, -1}, false);
    draw(c.at, false);
    EXPECT_EQ(choice, CheckResultChoice::None);
    draw(c.at, true);
    draw(c.at, true);
    draw(c.at, false);
    EXPECT_EQ(choice, c.expected) << c.at.x << "," << c.at.y;
  }
}

// The header's row keeps 8 points between its pieces, and its subtitle stands 2 points
// below the row.
TEST(UpdatePanel, HeaderRowAndSubtitleSpacing) {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  testing::HeadlessFrame frame;
  const update::AppDescriptor program;
  update::Updater updater(program, "1.0.12");
  updater.status = update::StatusUpToDate{};
  for (int i = 0; i < 3; ++i) {
    frame.next({-1, -1}, false);
    observe_frame_start(app->control);
    (void)check_result_window(*app, updater, false);
  }
  // Returns the first observed text whose label starts with the prefix, or null. The pointer
  // refers into the observed list, so no further frame may be drawn while it is in use.
  const auto find = [&](std::string_view prefix) -> const ObservedElement* {
    for (const ObservedElement& e : app->control.observed)
      if (e.role == "text" && std::string_view(e.label).starts_with(prefix)) return &e;
    return nullptr;
  };
  const ObservedElement *name = find(program.name), *by = find("by "), *subtitle = find("v1.0.12");
  ASSERT_TRUE(name && by && subtitle);
  // Left plus width is the right edge: a name ending at 300 needs "by" to start between 307.5 and
  // 308.5.
  EXPECT_NEAR(by->left - (name->left + name->width), 8, 0.5);
  EXPECT_NEAR(subtitle->top - (name->top + name->height), 2, 0.5);
}

// Installing closes the program, so it waits for a command in progress as for unsaved
// work. A release already installed stands in for the installation: past the wait the
// updater says so instead of starting a download.
TEST(UpdatePanel, InstallWaitsWhileACommandRuns) {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  const update::AppDescriptor program;
  update::Updater updater(program, "1.0.12");
  updater.offer = updater.make_offer(update::Release{});
  updater.installed_release = update::Release{};
  const std::string wait = "Save or close your open work first; the update restarts the app.";

  start_command_from_ui(*app, "line");
  // Both conditions matter: with the drawing unmodified, the running command is the one thing left
  // that can make the interface busy.
  ASSERT_TRUE(app->session.running);
  ASSERT_FALSE(app->session.current_document()->modified());
  EXPECT_TRUE(std::holds_alternative<update::ActNothing>(
      updater.install_update({}, update::PromptAnswer::Install, interface_idle(*app))));
  EXPECT_EQ(updater.offer->note, wait);

  // Cancelling changes nothing in the updater, so the different note below comes from
  // interface_idle being evaluated again for the second call.
  engine::cancel_command(app->session);
  ASSERT_FALSE(app->session.running);
  updater.install_update({}, update::PromptAnswer::Install, interface_idle(*app));
  EXPECT_EQ(updater.offer->note, "If Quodra stays open, the update is offered again the next time it starts.");
}

}  // namespace
}  // namespace quodra::ui
