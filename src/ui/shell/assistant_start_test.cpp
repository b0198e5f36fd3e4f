/*
 * Tests the tool-call path and the start-up choice of the assistant. The tool-call tests use a
 * scripted thread in place of the UI, then no UI at all, then real application frames on a real
 * drawing. The start-up tests pass a made-up environment and check the switched-off message and,
 * by counting threads, that the hosted assistant is not opened before it is needed.
 */
#include "ui/shell/assistant_start.h"

#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "ui/frame/frame_logic.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {
namespace {

// Plays the UI thread: takes one request and answers it.
std::thread answer_one(std::shared_ptr<UiRequestQueue> queue, nlohmann::json answer, bool* from_assistant) {
  // Polls for 2000 rounds of at least 1 ms and then gives up quietly, so a request that never
  // comes cannot hang the join. The reply is sent only if take() succeeds. The flag is written
  // through a pointer, so the caller must keep it alive and read it after joining.
  return std::thread([queue, answer, from_assistant] {
    for (int i = 0; i < 2000; ++i) {
      if (auto r = queue->try_receive()) {
        *from_assistant = r->from_assistant;
        if (r->take()) r->reply.send(answer);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

TEST(DesktopToolTarget, AnswersOfTheUiThread) {
  // Covers a success with a result, a success without one (JSON null), both failure states, and a
  // reply that is not an object, which falls back to the plain text "error".
  struct Case {
    nlohmann::json answer;
    mcp::CallResult expected;
  } cases[] = {
      {{{"ok", true}, {"result", {{"x", 1}}}}, nlohmann::json{{"x", 1}}},
      {{{"ok", true}}, nlohmann::json()},
      {{{"ok", false}, {"error", "the window is closing"}, {"state", "not-run"}},
       std::unexpected(std::string("the window is closing: Quodra did not start `cmdline.input` and won't; it is safe "
                                   "to send again"))},
      {{{"ok", false}, {"error", "timeout"}, {"state", "may-have-run"}},
       std::unexpected(std::string("Quodra didn't answer in time: `cmdline.input` may or may not have been applied. "
                                   "Inspect the drawing first"))},
      {nlohmann::json("odd"), std::unexpected(std::string("error"))},
  };
  for (Case& c : cases) {
    auto queue = std::make_shared<UiRequestQueue>();
    int repaints = 0;
    // A plain int is enough because the repaint runs inside call(), on this test's own thread.
    DesktopToolTarget target(queue, [&] { ++repaints; });
    bool from_assistant = false;
    std::thread ui = answer_one(queue, c.answer, &from_assistant);
    mcp::CallResult r = target.call("cmdline.input", nlohmann::json{{"text", "line"}});
    ui.join();
    EXPECT_EQ(r, c.expected) << c.answer.dump();
    EXPECT_TRUE(from_assistant);
    EXPECT_EQ(repaints, 1);
  }
}

TEST(DesktopToolTarget, ClosingOrSilentInterface) {
  auto queue = std::make_shared<UiRequestQueue>();
  // No thread serves this queue, so the 50 ms limit runs out with the request never taken, which
  // is why the expected text says it did not start. The empty repaint function also checks that
  // none is required.
  DesktopToolTarget silent(queue, {}, std::chrono::milliseconds(50));
  EXPECT_EQ(silent.call("engine.execute", nlohmann::json::object()).error(),
            "Quodra didn't answer in time: Quodra did not start `engine.execute` and won't; it is safe to send again");
  // With the queue closed, the call fails at the post and never reaches the wait, hence the
  // different message.
  queue->close();
  EXPECT_EQ(silent.call("engine.execute", nlohmann::json::object()).error(),
            "Quodra didn't answer: it is closing. `engine.execute` was not run");
}

// The whole road: a worker's tool call waits on the queue until a frame runs it on the
// drawing, and the worker gets the frame's answer.
TEST(DesktopToolTarget, AWorkersCallRunsInTheFrame) {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  app->ui_request_queue = std::make_shared<UiRequestQueue>();
  // As the chat does: the drawing's turn first, then the interface's.
  ASSERT_TRUE(engine::run_command_handler(app->session, "assistant.begin", nlohmann::json::object()));
  app->assistant_turn = AssistantTurn{app->session.current_document()->id, false};
  // Atomic because here the repaint is called from the worker thread and not the test's own.
  std::atomic<int> repaints = 0;
  DesktopToolTarget target(app->ui_request_queue, [&] { ++repaints; });
  std::optional<mcp::CallResult> result;
  std::atomic<bool> done = false;
  std::thread worker([&] {
    result = target.call("drawing.inspect", nlohmann::json::object());
    done = true;
  });
  // This thread must keep running frames while the worker blocks, since the request is answered
  // from within a frame. The bound of 5000 rounds keeps a lost answer from looping forever.
  // `result` is read after the join, which orders the worker's write before it.
  for (int i = 0; i < 5000 && !done; ++i) {
    app_logic_frame(*app);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  ASSERT_TRUE(result);
  ASSERT_TRUE(*result) << result->error();
  EXPECT_EQ(repaints, 1);
  EXPECT_TRUE((*result)->is_object()) << (*result)->dump();
}

TEST(AssistantStart, SwitchedOffByTheEnvironment) {
  // The values exercise trimming with mixed case, case alone, and the digit form.
  for (const char* value : {" OFF ", "False", "0"}) {
    auto env = [&](const char* name) -> std::optional<std::string> {
      if (std::string_view(name) == "VANTEL_ASSISTANT") return std::string(value);
      return std::nullopt;
    };
    auto backend = start_assistant_host(std::make_shared<UiRequestQueue>(), {}, "1.0.12", env);
    EXPECT_EQ(backend->credits_line_now(),
              (assistant::CreditsLine{assistant::CreditsLine::Message{std::string(assistant::kTurnedOffText)}}))
        << value;
  }
}

// Linux lists one entry per thread of the process in this directory.
std::size_t threads_running() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

TEST(AssistantStart, HostedAssistantOpensAtFirstUse) {
  auto env = [](const char* name) -> std::optional<std::string> {
    if (std::string_view(name) == "VANTEL_SERVER") return std::string("http://127.0.0.1:9");
    return std::nullopt;
  };
  const std::size_t before = threads_running();
  auto backend = start_assistant_host(std::make_shared<UiRequestQueue>(), {}, "1.0.12", env);
  // Kept from start-up, but neither the account thread nor the worker runs yet, and the
  // calls a frame makes without a chat panel open nothing.
  EXPECT_TRUE(backend->take_events().empty());
  backend->forget_drawing(1);
  backend->stop();
  EXPECT_EQ(backend->take_checkout_url(), std::nullopt);
  // Counted after the calls that must not open anything, so a thread started by one of them would
  // show up in the comparison. At most, not equal, allows for an unrelated thread ending
  // meanwhile. The credits line then forces the build, and the count has to rise above this value.
  const std::size_t idle = threads_running();
  EXPECT_LE(idle, before);
  (void)backend->credits_line_now();
  EXPECT_GT(threads_running(), idle);
}

}  // namespace
}  // namespace quodra::ui
