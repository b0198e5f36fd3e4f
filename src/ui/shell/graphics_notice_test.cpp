// The graphics failure notice: its wording by error count, device loss and autosaves,
// and repeated failures before it is dismissed.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "ui/shell/app_state.h"
#include "ui/shell/graphics_notice.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

// graphics_notice_lines needs just a GraphicsNotice, so the table runs without an app or a toolkit
// context.
TEST(GraphicsNotice, WordingFollowsTheFailureAndTheAutosaves) {
  const std::string kept = ". Quodra kept running, but the drawing may not display correctly.";
  const std::string lost =
      "The graphics device stopped working (a driver reset or a GPU that stopped responding). Quodra can't draw "
      "again until it restarts.";
  struct Case {
    std::uint64_t count;
    bool lost;
    std::uint64_t autosaved;
    std::string headline, autosave;
  };
  // The counts 1, 3 and 0 cover the headline with and without its parenthesis, and 0, 1 and 2
  // autosaves cover the three wordings of the second line. The last row has a count of 7, which a
  // lost device's headline leaves out.
  const Case cases[] = {
      {1, false, 0, "The graphics driver reported an error" + kept, "Nothing needed autosaving."},
      {3, false, 1, "The graphics driver reported an error (3 times)" + kept,
       "A recovery copy of the open drawing with unsaved changes is being autosaved."},
      {0, false, 2, "The graphics driver reported an error (0 times)" + kept,
       "Recovery copies of 2 drawings with unsaved changes are being autosaved."},
      {7, true, 0, lost, "Nothing needed autosaving."},
  };
  for (const Case& c : cases) {
    const auto lines = graphics_notice_lines({"GL_OUT_OF_MEMORY", c.count, c.lost, c.autosaved});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], c.headline);
    EXPECT_EQ(lines[1], c.autosave);
    EXPECT_EQ(lines[2], "Save your work and restart Quodra. Recovery copies are offered at the next start if needed.");
  }
}

// Both calls come without a dismissal between them, so the second meets the first one's notice:
// "first", 1 and false give way to "second", 4 and true.
TEST(GraphicsNotice, ALaterFailureReplacesTheErrorUntilDismissed) {
  auto app = new_app_state(engine::new_session());
  record_graphics_failure(*app, "first", 1, false);
  record_graphics_failure(*app, "second", 4, true);
  ASSERT_TRUE(app->graphics_notice);
  EXPECT_EQ(app->graphics_notice->error, "second");
  EXPECT_EQ(app->graphics_notice->error_count, 4u);
  EXPECT_TRUE(app->graphics_notice->device_lost);
  EXPECT_EQ(app->graphics_notice->autosaved, 0u);  // no autosave service here
}

// Draws the window at its opening size and again at 900 points wide, and compares the elements
// that drawing recorded. The body must keep its measures while the horizontal scrollbar goes.
TEST(GraphicsNotice, OpensAtItsDefaultSizeWithABody440PointsWide) {
  auto app = new_app_state(engine::new_session());
  record_graphics_failure(*app, "GL_OUT_OF_MEMORY", 3, true);
  const std::string headline = graphics_notice_lines(*app->graphics_notice)[0];
  // Returns a copy, so `narrow` keeps its measures while later frames record theirs. ADD_FAILURE
  // doesn't stop the test; a missing label yields a default element.
  const auto element = [&](const std::string& label) {
    for (const ObservedElement& e : app->control.observed)
      if (e.label == label) return e;
    ADD_FAILURE() << "no element " << label;
    return ObservedElement{};
  };
  testing::HeadlessFrame frame;
  const auto draw = [&] {
    observe_frame_start(app->control);
    show_gpu_notice(*app);
  };
  draw();
  frame.next();
  draw();
  ImGuiWindow* window = ImGui::FindWindowByName("Graphics error###vt_gpu_notice");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Size.x, 340.0f);
  EXPECT_EQ(window->Size.y, 420.0f);
  // The headline wraps at 440 points, past the narrow window's edge, which then scrolls.
  const ObservedElement narrow = element(headline);
  EXPECT_GT(narrow.width, 340.0f);
  EXPECT_LE(narrow.width, 440.0f);
  EXPECT_TRUE(window->ScrollbarX);
  // Widened, the window keeps the same body: the lines and the Details row stay in it.
  ImGui::SetWindowSize(window, ImVec2(900, 420));
  // Dear ImGui decides on scrollbars partly from sizes of the frame before, so two frames are
  // drawn before the new layout is read.
  frame.next();
  draw();
  frame.next();
  draw();
  const ObservedElement wide = element(headline);
  EXPECT_EQ(wide.width, narrow.width);
  EXPECT_EQ(wide.height, narrow.height);
  const ObservedElement details = element("Details");
  // A framed header reaches a little past the content edge into the padding, hence one
  // WindowPadding.x on top of the 440 points.
  EXPECT_LE(details.left + details.width, wide.left + 440.0f + ImGui::GetStyle().WindowPadding.x);
  EXPECT_FALSE(window->ScrollbarX);
}

}  // namespace
}  // namespace quodra::ui
