/*
 * Exercises the queue that brings requests to the UI thread and the wait for their answers.
 * new_ui_request gives a pair: the request goes through the queue or to a thread playing the UI,
 * while the waiter goes to wait_for_ui_reply, whose get() yields the answer as JSON. Whether
 * take() succeeded before the wait ended decides between "not-run" and "may-have-run".
 */
#include "ui/shell/ui_request.h"

#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quodra::ui {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

TEST(UiRequestQueue, FullQueueRefusesWithoutWaitingAndBlockingPostWaitsForRoom) {
  UiRequestQueue queue(2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(queue.post(new_ui_request("ping", Json::object(), false).first), PostResult::Posted);
  EXPECT_EQ(queue.post(new_ui_request("ping", Json::object(), false).first), PostResult::Full);

  std::atomic<bool> posted = false;
  std::thread poster([&] {
    EXPECT_EQ(queue.post_blocking(new_ui_request("third", Json::object(), true).first), PostResult::Posted);
    posted = true;
  });
  // Gives the poster time to block; if it starts late, `posted` is still false and the check holds
  // anyway.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(posted);
  ASSERT_TRUE(queue.try_receive());
  poster.join();
  EXPECT_TRUE(posted);
  // One request received and the waiting one let in: 2 - 1 + 1 = 2.
  EXPECT_EQ(queue.size(), 2u);

  queue.close();
  // The queue still holds two of two requests, so Closed must win over Full here.
  EXPECT_EQ(queue.post(new_ui_request("late", Json::object(), false).first), PostResult::Closed);
}

TEST(UiRequestQueue, ClosingWakesABlockedPoster) {
  UiRequestQueue queue(1);
  queue.post(new_ui_request("a", Json::object(), false).first);
  std::thread poster([&] { EXPECT_EQ(queue.post_blocking(new_ui_request("b", Json::object(), false).first), PostResult::Closed); });
  std::this_thread::sleep_for(20ms);
  queue.close();
  // Without a wake-up from close() this join would never return.
  poster.join();
}

TEST(ReplyWait, AnswerArrives) {
  auto [request, waiter] = new_ui_request("ping", Json::object(), false);
  std::thread ui([r = std::move(request)]() mutable {
    ASSERT_TRUE(r.take());
    r.reply.send(Json{{"ok", true}, {"result", "pong"}});
  });
  Json answer = wait_for_ui_reply(std::move(waiter), 5s).get();
  ui.join();
  EXPECT_EQ(answer, (Json{{"ok", true}, {"result", "pong"}}));
}

TEST(ReplyWait, NotTakenInTimeIsNotRunAndTheUiDropsItLater) {
  auto [request, waiter] = new_ui_request("command", Json::object(), false);
  Json answer = wait_for_ui_reply(std::move(waiter), 20ms).get();
  // The JSON library keeps object keys sorted, so the dumped text has a fixed order to compare
  // with.
  EXPECT_EQ(answer.dump(), R"({"error":"timeout","ok":false,"state":"not-run"})");
  EXPECT_FALSE(request.take());  // abandoned: the UI thread must drop it
  EXPECT_TRUE(request.abandoned());
}

TEST(ReplyWait, TakenButUnansweredMayHaveRun) {
  auto [request, waiter] = new_ui_request("command", Json::object(), false);
  // The request stays alive in this scope until after the wait, so the time limit ends it and not
  // a drop.
  ASSERT_TRUE(request.take());
  Json answer = wait_for_ui_reply(std::move(waiter), 20ms).get();
  EXPECT_EQ(answer.dump(), R"({"error":"timeout","ok":false,"state":"may-have-run"})");
}

TEST(ReplyWait, DroppedWithoutAnswerStopsTheWaitEarly) {
  auto [request, waiter] = new_ui_request("command", Json::object(), false);
  const auto start = std::chrono::steady_clock::now();
  std::thread ui([r = std::move(request)]() mutable {
    std::this_thread::sleep_for(10ms);
    UiRequest dropped = std::move(r);  // released unanswered
  });
  Json answer = wait_for_ui_reply(std::move(waiter), 10s).get();
  ui.join();
  // The bound lies far from both the 10 ms drop and the 10 s limit, so a slow machine passes but a
  // wait run to its limit fails.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(answer["state"], "not-run");
}

}  // namespace
}  // namespace quodra::ui
