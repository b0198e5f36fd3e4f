#include "ui/shell/faults.h"

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "ui/shell/app_state.h"
#include "ui/shell/failure.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

std::unique_ptr<AppState> app_with_drawing() {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  return app;
}

// The guards call the failure hook; keep the tests' output quiet.
struct QuietHook {
  FailureHook previous = take_failure_hook();
  int seen = 0;
  QuietHook() {
    set_failure_hook([this](const FailureInfo&) { ++seen; });
  }
  ~QuietHook() { set_failure_hook(previous); }
};

TEST(FrameGuard, AFailureBecomesAFaultAndTheNextFrameRuns) {
  QuietHook hook;
  auto app = app_with_drawing();
  int notices = 0;
  guarded_ui_frame(*app, [] { throw std::out_of_range("index 9 past the end"); }, [&] { ++notices; });
  EXPECT_EQ(hook.seen, 1);
  EXPECT_EQ(app->fault_message, "index 9 past the end");
  EXPECT_EQ(app->fault_count, 1u);
  EXPECT_FALSE(app->fault_stopped);
  EXPECT_EQ(notices, 1);  // the notice is drawn in the same frame

  bool ran = false;
  guarded_logic_frame(*app, [&] { ran = true; });
  EXPECT_TRUE(ran);
  guarded_logic_frame(*app, [] { throw 7; });
  EXPECT_EQ(app->fault_message, "panic");
  EXPECT_EQ(app->fault_count, 2u);
}

TEST(FrameGuard, AFailingNoticeIsSwallowed) {
  QuietHook hook;
  auto app = app_with_drawing();
  EXPECT_NO_THROW(guarded_ui_frame(*app, [] {}, [] { throw std::runtime_error("notice"); }));
  EXPECT_FALSE(app->fault_message);
}

TEST(FaultRun, ThirdFaultWithinFiveSecondsStopsWhenNothingIsUnsaved) {
  auto app = app_with_drawing();
  handle_frame_fault(*app, "one");
  *app->last_fault_time_ms -= 4900;
  handle_frame_fault(*app, "two");
  EXPECT_EQ(app->fault_count, 2u);
  *app->last_fault_time_ms -= 4900;
  handle_frame_fault(*app, "three");
  EXPECT_EQ(app->fault_count, 3u);
  EXPECT_TRUE(app->fault_stopped);  // no unsaved drawing: 0 copies cover them all

  bool ran = false;
  guarded_logic_frame(*app, [&] { ran = true; });
  guarded_ui_frame(*app, [&] { ran = true; }, [] {});
  EXPECT_FALSE(ran);  // a stopped interface runs no frame body
}

TEST(FaultRun, AnInterfaceBuildThatStopsShowsTheClosingScreenFirst) {
  QuietHook hook;
  auto app = app_with_drawing();
  int closes = 0, screens = 0;
  app->window.close_window = [&] { ++closes; };
  for (int i = 0; i < 3; ++i) guarded_ui_frame(*app, [] { throw std::runtime_error("again"); }, [&] { ++screens; });
  EXPECT_TRUE(app->fault_stopped);
  EXPECT_EQ(screens, 3);  // the third frame draws the closing screen
  EXPECT_EQ(closes, 0);
  // Only a closing screen that fails itself closes the window.
  guarded_ui_frame(*app, [] {}, [] { throw std::runtime_error("screen"); });
  EXPECT_EQ(closes, 1);
}

TEST(FaultRun, AGapOfMoreThanFiveSecondsStartsANewRun) {
  auto app = app_with_drawing();
  handle_frame_fault(*app, "one");
  *app->last_fault_time_ms -= 4900;
  handle_frame_fault(*app, "two");
  *app->last_fault_time_ms -= 5100;
  handle_frame_fault(*app, "three");
  EXPECT_EQ(app->fault_count, 1u);
  EXPECT_FALSE(app->fault_stopped);
}

TEST(FaultRun, UnsavedDrawingWithoutRecoveryCopyKeepsRunning) {
  auto app = app_with_drawing();
  // An edit: the drawing is no longer the one saved.
  engine::DocumentSlot& slot = app->session.documents.front();
  slot.drawing = std::make_shared<const doc::Drawing>(*slot.drawing);
  for (int i = 0; i < 3; ++i) handle_frame_fault(*app, "again");
  EXPECT_EQ(app->fault_count, 3u);
  EXPECT_FALSE(app->fault_stopped);  // autosave is off: no copy of the unsaved drawing
  EXPECT_EQ(autosave_summary_line(app->fault_autosaved, unsaved_document_count(app->session)),
            "Quodra could not write a recovery copy of the unsaved changes.");
}

TEST(FaultNotice, SummaryLine) {
  EXPECT_EQ(autosave_summary_line(0, 0), "No drawing needed a new recovery copy.");
  EXPECT_EQ(autosave_summary_line(1, 1), "A recovery copy of the drawing with unsaved changes was autosaved.");
  EXPECT_EQ(autosave_summary_line(3, 2), "Recovery copies of 3 drawings with unsaved changes were autosaved.");
}

// The notice stands under the top edge until "Dismiss" clears the message; it has no close
// box of its own, so the message cannot go unseen by a stray click.
TEST(FaultNotice, DismissClearsTheMessageAndNothingElse) {
  auto app = app_with_drawing();
  handle_frame_fault(*app, "index 9 past the end");
  app->fault_report_path = "/tmp/crash-1.txt";
  testing::PointerFrames frames(*app);
  frames.body = [&] { show_fault_notice(*app); };
  frames.build();
  frames.build();
  const ObservedElement* window = frames.find("Internal error");
  ASSERT_TRUE(window);
  EXPECT_FLOAT_EQ(window->top, 48);
  EXPECT_FLOAT_EQ(window->left + window->width / 2, 600);
  EXPECT_FALSE(frames.find("Close"));
  const ObservedElement* dismiss = frames.find("Dismiss");
  ASSERT_TRUE(dismiss);
  EXPECT_NEAR(dismiss->left + dismiss->width, window->left + window->width - ImGui::GetStyle().WindowPadding.x, 1);
  frames.click(testing::element_centre(*dismiss));
  EXPECT_FALSE(app->fault_message);
  EXPECT_EQ(app->fault_count, 1u);
  EXPECT_EQ(app->fault_report_path, std::filesystem::path("/tmp/crash-1.txt"));
  EXPECT_FALSE(frames.find("Internal error"));
}

}  // namespace
}  // namespace quodra::ui
