// The texts of the opening overlay and the saving notice as time goes on.
#include <gtest/gtest.h>

#include "ui/documents/progress_notices.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/session/session.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

using namespace std::chrono_literals;

// The overlay text is a pure function of the read queue and the time passed in, so the test moves
// the clock by arithmetic on t0 and never waits.
TEST(ProgressNotices, OpeningNamesTheOldestFileAndCountsTheRest) {
  const auto t0 = std::chrono::steady_clock::now();
  PendingReads reads;
  EXPECT_EQ(opening_overlay_text(reads, t0), "");
  for (const char* path : {"/d/plan.dxf", "/d/site.dwg", "/d/"}) {
    auto [sender, receiver] = OneShot<ReadOutcome>::make();
    reads.push_back({std::move(receiver), path, t0});
  }
  // The front of the queue supplies the name and the other two reads supply the count. 2.4 s shows
  // as 2.
  EXPECT_EQ(opening_overlay_text(reads, t0 + 2400ms), "Opening plan.dxf and 2 more... 2 s");
  reads.pop_front();
  reads.pop_front();
  // A path without a file name shows whole; a clock behind the start counts 0.
  EXPECT_EQ(opening_overlay_text(reads, t0 - 1s), "Opening /d/... 0 s");
}

TEST(ProgressNotices, SavingShowsOnlyAfterAMomentAndCountsWholeSeconds) {
  struct Case {
    double seconds;
    const char* text;
  };
  // The limit of 0.3 s is inclusive, and the first text shown then says 0 s because 0.3 rounds
  // down. The pair 2.5 and 2.6 fixes the rounding of ties: 2.5 goes to the even 2, not up to 3.
  for (const Case& c : {Case{0.0, nullptr}, {0.29, nullptr}, {0.3, "Saving plan.dxf... 0 s"},
                        {1.6, "Saving plan.dxf... 2 s"}, {2.5, "Saving plan.dxf... 2 s"}, {2.6, "Saving plan.dxf... 3 s"}}) {
    const auto text = saving_indicator_text("plan.dxf", c.seconds);
    // A null text in the case means that no notice is expected. Comparing whole optionals makes a
    // missing text fail the check instead of being dereferenced.
    if (c.text) EXPECT_EQ(text, std::optional<std::string>(c.text)) << c.seconds;
    else EXPECT_FALSE(text) << c.seconds;
  }
}

TEST(ProgressNotices, TheSavingNoticeIsFramedAsANoticeWithItsText) {
  testing::HeadlessFrame frame;
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  // Returns the first status entry in the list, or an empty string when there is none, which is
  // how the checks below tell that no notice was drawn.
  const auto seen = [&] {
    for (const ObservedElement& e : app->control.observed)
      if (e.role == "status") return e.label;
    return std::string();
  };
  // A start set 2 s back passes the 0.3 s limit without sleeping.
  show_saving_indicator(*app, "plan.dxf", std::chrono::steady_clock::now() - 2s);
  EXPECT_EQ(seen(), "Saving plan.dxf... 2 s");
  const ImGuiWindow* notice = ImGui::FindWindowByName("cc_saving");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->WindowPadding.x, 18);
  EXPECT_EQ(notice->WindowPadding.y, 12);
  EXPECT_EQ(notice->WindowRounding, 6);
  EXPECT_EQ(notice->WindowBorderSize, 1);
  // A short save shows nothing.
  frame.next();
  // seen() stops at the first status entry, so the one from the earlier call has to go before an
  // empty result can prove that the second call added nothing.
  app->control.observed.clear();
  show_saving_indicator(*app, "plan.dxf", std::chrono::steady_clock::now());
  EXPECT_EQ(seen(), "");
}

}  // namespace
}  // namespace quodra::ui
