#include "ui/frame/frame_logic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/lisp/session_lisp.h"
#include "engine/session/operations.h"
#include "ui/shell/app_state.h"
#include "ui/shell/failure.h"
#include "ui/shell/faults.h"

namespace quodra::ui {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

struct Fixture : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  Fixture() {
    engine::new_drawing_document(app->session, true);
    app->ui_request_queue = std::make_shared<UiRequestQueue>();
  }
  ReplyWaiter post(std::string method, Json params = Json::object(), bool from_assistant = false) {
    auto [request, waiter] = new_ui_request(std::move(method), std::move(params), from_assistant);
    EXPECT_EQ(app->ui_request_queue->post(std::move(request)), PostResult::Posted);
    return std::move(waiter);
  }
  static std::optional<Json> answer(ReplyWaiter& w) {
    auto a = w.slot->try_take();
    return a ? std::optional(a->get()) : std::nullopt;
  }
};

// LISP work goes on in the frames after its call, which is answered with its result.
TEST_F(Fixture, LispWorkGoesOnOverFramesAndItsCallGetsItsResult) {
  app->session.interactive = true;
  // A slow interface build leaves the run its smallest share of each frame (4 ms), so that
  // a fast machine still takes several frames over it.
  app->ui_build_ms = 30;
  ReplyWaiter w =
      post("engine.execute", Json{{"command", "lisp"}, {"params", {{"code", "(setq i 0) (repeat 300000 (setq i (1+ i))) i"}}}});
  int frames = 0;
  std::optional<Json> a;
  while (!(a = answer(w)) && frames < 5000) {
    app_logic_frame(*app);
    ++frames;
  }
  ASSERT_TRUE(a);
  EXPECT_GT(frames, 2);
  EXPECT_EQ((*a)["result"]["value"], "300000") << a->dump();
  EXPECT_FALSE(app->session.step_slice_override);
  EXPECT_FALSE(app->session.lisp_running);
}

// LISP typed over the control channel is script input: an endless loop stops at the step
// limit rather than waiting for an Esc nobody will press. (That such a run still leaves
// frames between its slices is the test above.)
TEST_F(Fixture, LispTypedByARequestIsHeldToTheStepLimit) {
  app->session.interactive = true;
  app->session.lisp_step_limit = 1000000;
  ReplyWaiter w = post("cmdline.input", Json{{"text", "(while t)"}});
  int frames = 0;
  std::optional<Json> a;
  while (!(a = answer(w)) && frames < 500) {
    app_logic_frame(*app);
    ++frames;
  }
  ASSERT_TRUE(a) << "the loop ran on";
  EXPECT_FALSE(app->session.lisp_running);
  EXPECT_FALSE(app->session.script_input);
  const std::vector<std::string>& history = app->session.history;
  EXPECT_NE(std::ranges::find(history, "; error: routine stopped after 1000000 steps"), history.end()) << a->dump();
}

// The evaluation's share of a frame follows the interface build's time, and takes
// much more while nothing is drawn.
TEST(LispFrameBudget, FollowsTheBuildAndTheWindow) {
  struct Case {
    bool hidden;
    double build_ms;
    std::chrono::microseconds budget;
  };
  for (const Case& c : {Case{false, 0, 30ms}, Case{false, 10.5, 19500us}, Case{false, 29, 4ms}, Case{false, -3, 30ms},
                        Case{false, std::nan(""), 4ms}, Case{true, 25, 200ms}})
    EXPECT_EQ(lisp_frame_budget(c.hidden, c.build_ms), c.budget) << c.hidden << " " << c.build_ms;
}

// Busy: an evaluation runs. An interactive command waiting for the user is not busy:
// the requests answer its prompts.
TEST_F(Fixture, ChangingRequestWaitsWhileTheSessionIsBusyReadingOneRunsAtOnce) {
  app->session.lisp_running = true;
  ReplyWaiter change = post("engine.execute", Json{{"command", "line"}, {"params", {{"points", {{0, 0}, {1, 1}}}}}});
  ReplyWaiter read = post("cmdline.state");
  app_logic_frame(*app);
  EXPECT_FALSE(answer(change));
  std::optional<Json> state = answer(read);
  ASSERT_TRUE(state);
  EXPECT_EQ((*state)["ok"], true);
  EXPECT_EQ(app->deferred_control_requests.size(), 1u);

  app->session.lisp_running = false;
  app_logic_frame(*app);
  std::optional<Json> done = answer(change);
  ASSERT_TRUE(done);
  EXPECT_EQ((*done)["ok"], true) << done->dump();
  EXPECT_TRUE(app->deferred_control_requests.empty());
}

// Closing documents goes on while the session is busy: the drawings that finished
// loading join (the flow may be waiting for them) and a held-back window close joins it.
TEST_F(Fixture, ACloseFlowTakesLoadedDrawingsAndTheRetriedWindowCloseWhileBusy) {
  int added = 0, asked = 0;
  bool flow = false;
  app->services.add_loaded_drawings = [&](AppState&) { ++added; };
  app->services.on_close_requested = [&](AppState&) { return ++asked, true; };
  app->services.close_flow_running = [&](const AppState&) { return flow; };
  app->session.lisp_running = true;
  app->close_retry = true;
  app_logic_frame(*app);
  EXPECT_EQ(added, 0);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(app->close_retry);
  flow = true;
  app_logic_frame(*app);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(app->close_retry);
  EXPECT_FALSE(app->close_now);
}

TEST_F(Fixture, AnAbandonedDeferredRequestNeverRuns) {
  app->session.lisp_running = true;
  ReplyWaiter w = post("engine.execute", Json{{"command", "line"}, {"params", {{"points", {{0, 0}, {1, 1}}}}}});
  app_logic_frame(*app);
  Json timeout = wait_for_ui_reply(std::move(w), 1ms).get();
  EXPECT_EQ(timeout["state"], "not-run");
  app_logic_frame(*app);
  EXPECT_TRUE(app->deferred_control_requests.empty());
  app->session.lisp_running = false;
  app_logic_frame(*app);
  EXPECT_EQ(app->session.documents.front().drawing->model.count(), 0u);
}

TEST_F(Fixture, RefusalsOfTheAssistantAndOfAClosingWindow) {
  ReplyWaiter assistant = post("ping", Json::object(), true);
  app->close_retry = true;
  ReplyWaiter change = post("engine.execute", Json{{"command", "line"}});
  ReplyWaiter read = post("ping");
  app_logic_frame(*app);
  EXPECT_EQ(answer(assistant)->dump(), R"({"error":"Stopped by the user","ok":false})");
  EXPECT_EQ(answer(change)->dump(), R"({"error":"the window is closing","ok":false,"state":"not-run"})");
  Json pong = *answer(read);
  EXPECT_EQ(pong["result"], "pong");
  EXPECT_EQ(pong["state"]["documents"].size(), 1u);  // every answer carries the session's state

  // A turn of the interface whose drawing holds no turn of its own is over as well; once
  // the drawing holds it, the call reaches the dispatcher (which refuses a ping to the
  // assistant in its own words).
  app->close_retry = app->close_now = app->close_confirmed = false;
  app->assistant_turn = AssistantTurn{app->session.documents.front().id, false};
  ReplyWaiter outside = post("ping", Json::object(), true);
  app_logic_frame(*app);
  EXPECT_EQ(answer(outside)->dump(), R"({"error":"Stopped by the user","ok":false})");
  ASSERT_TRUE(engine::run_command_handler(app->session, "assistant.begin", Json::object()));
  ReplyWaiter inside = post("ping", Json::object(), true);
  app_logic_frame(*app);
  const std::optional<Json> ran = answer(inside);
  ASSERT_TRUE(ran);
  EXPECT_EQ((*ran)["error"], "Scrivel can't do that; ask the user.") << ran->dump();
}

TEST_F(Fixture, AFaultInsideARequestAnswersItAndBecomesAFault) {
  FailureHook previous = take_failure_hook();
  set_failure_hook([](const FailureInfo&) {});
  app->test_faults_enabled = true;
  ReplyWaiter failing = post("test.fault", Json{{"where", "request"}});
  ReplyWaiter behind = post("ping");
  guarded_logic_frame(*app, [&] { app_logic_frame(*app); });
  set_failure_hook(previous);
  EXPECT_EQ(answer(failing)->dump(),
            R"({"error":"Quodra hit an internal error while it ran this request","ok":false,"state":"may-have-run"})");
  EXPECT_EQ(app->fault_message, "injected fault inside a control request");
  EXPECT_FALSE(answer(behind));  // kept for the next frame
  app_logic_frame(*app);
  EXPECT_EQ((*answer(behind))["result"], "pong");
}

TEST_F(Fixture, TheFaultSwitchIsOffUnlessTheProgramTurnedItOn) {
  ReplyWaiter w = post("test.fault", Json{{"where", "request"}});
  app_logic_frame(*app);
  EXPECT_EQ((*answer(w))["ok"], false);
  EXPECT_FALSE(app->fault_message);
}

}  // namespace
}  // namespace quodra::ui
