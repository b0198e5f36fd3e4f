/*
 * Exercises the backends through their public interface, with a scripted transport in place of the
 * network and a headless session behind the tools. Instructions go in from the test thread and the
 * results are polled back, since the worker runs on its own. The checks cover chat identity and
 * order, stopping, the answers given without a service or when switched off, cost estimates and
 * the credits line.
 */
#include "assistant/assistant_host.h"

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "assistant/credential_store.h"
#include "assistant/fake_transport.h"
#include "assistant/testing/fake_service.h"
#include "assistant/testing/thread_names.h"
#include "assistant/tool_guard.h"
#include "mcp/headless_session.h"

namespace quodra::assistant {
namespace {

using testing::reply_lines;

// Tool targets on one headless session; the first one waits for `gate` when it is set.
struct SessionTargets final : ToolTargetSource {
  // Shared by every target made here; the worker holds this source by shared pointer, so the
  // session lasts as long as the targets that refer to it.
  std::unique_ptr<mcp::HeadlessSession> session = mcp::headless_control_session();
  std::shared_future<void> gate;
  std::unique_ptr<mcp::ToolTarget> make_tool_target() override {
    // Blocks the worker thread, not the test. Once released, a shared future stays ready, so later
    // targets pass straight through.
    if (gate.valid()) gate.wait();
    return std::make_unique<AssistantTarget>(*session);
  }
};

// One text block that ends the turn, so a turn given this reply finishes without calling a tool.
std::vector<std::string> answer(const char* text) {
  return reply_lines(Json::array({Json{{"type", "text"}, {"text", text}}}), "end_turn");
}

Instruction instruction(std::uint64_t turn, std::uint64_t drawing) {
  Instruction i;
  i.text = "hello";
  i.turn_id = turn;
  i.drawing = drawing;
  return i;
}

// Polls until count turns have ended or ten seconds pass, throwing away other kinds of event. It
// can return fewer on timeout, so callers check the size before indexing.
std::vector<AssistantEvent> ended_events(AssistantBackend& host, std::size_t count) {
  std::vector<AssistantEvent> ended;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ended.size() < count && std::chrono::steady_clock::now() < deadline) {
    for (AssistantEvent& e : host.take_events())
      if (e.kind == AssistantEvent::Kind::TurnEnded) ended.push_back(std::move(e));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return ended;
}

TEST(AssistantHost, OneChatPerDrawingInInstructionOrder) {
  auto transport = std::make_shared<FakeTransport>(
      std::vector<std::vector<std::string>>{answer("a"), answer("b"), answer("c"), answer("d")});
  auto targets = std::make_shared<SessionTargets>();
  std::atomic<int> repaints{0};
  auto host = new_assistant_host(transport, targets, [&] { ++repaints; });
  EXPECT_TRUE(testing::thread_named("assistant"));
  host->send_instruction(instruction(1, 7));
  host->send_instruction(instruction(2, 8));
  // Queued between turns 1 and 3, so the note must show up in turn 3's request and not in an
  // earlier one.
  host->note_user_undo(7);
  host->send_instruction(instruction(3, 7));
  host->forget_drawing(8);
  host->send_instruction(instruction(4, 8));
  auto ended = ended_events(*host, 4);
  ASSERT_EQ(ended.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ended[i].turn_id, i + 1);
    EXPECT_EQ(ended[i].outcome.end.kind(), TurnEndKind::Done);
  }
  EXPECT_GT(repaints.load(), 0);
  const auto& r = transport->requests();
  // Read after all four turns have ended, when the worker has no request left to add.
  ASSERT_EQ(r.size(), 4u);
  EXPECT_NE(r[0]["conversation_id"], r[1]["conversation_id"]);
  EXPECT_EQ(r[2]["conversation_id"], r[0]["conversation_id"]);
  // This counts turns within the conversation, not turn ids: instruction 3 is the second turn of
  // drawing 7.
  EXPECT_EQ(r[2]["turn"], 2);
  // Messages 0 and 1 are the first instruction and its reply; message 2 is the new user message,
  // with the undo note as its first block.
  EXPECT_EQ(r[2]["messages"][2]["content"][0]["text"], "(The user undid your last changes.)");
  EXPECT_NE(r[3]["conversation_id"], r[1]["conversation_id"]);
  // Drawing 8 was forgotten after turn 2, so instruction 4 opens a new conversation and counts
  // from 1 again.
  EXPECT_EQ(r[3]["turn"], 1);
}

TEST(AssistantHost, StopBeforeTheTurnsStartStopsThemAll) {
  // A single scripted answer is enough because the two stopped turns must not use it; the third
  // turn does.
  auto transport = std::make_shared<FakeTransport>(std::vector<std::vector<std::string>>{answer("x")});
  auto targets = std::make_shared<SessionTargets>();
  std::promise<void> release;
  // The gate holds the worker before turn 1 reaches the agent, so the stop is certain to come
  // before either turn starts, whatever the thread timing.
  targets->gate = release.get_future().share();
  auto host = new_assistant_host(transport, targets, {});
  host->send_instruction(instruction(1, 1));
  host->send_instruction(instruction(2, 1));
  host->stop();
  release.set_value();
  auto ended = ended_events(*host, 2);
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_EQ(ended[0].outcome.end.kind(), TurnEndKind::Stopped);
  EXPECT_EQ(ended[1].outcome.end.kind(), TurnEndKind::Stopped);
  // A new instruction after the stop gets a fresh flag.
  host->send_instruction(instruction(3, 1));
  EXPECT_EQ(ended_events(*host, 1)[0].outcome.end.kind(), TurnEndKind::Done);
}

TEST(AssistantHost, WithoutAServiceOrSwitchedOff) {
  auto no_service = new_assistant_host(nullptr, std::make_shared<SessionTargets>(), {});
  no_service->send_instruction(instruction(5, 1));
  auto ended = ended_events(*no_service, 1);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].outcome.end.text(), std::string(kNoServiceText));
  EXPECT_EQ(no_service->credits_line_now(), (CreditsLine{CreditsLine::Message{std::string(kNoServiceText)}}));
  EXPECT_EQ(no_service->estimate_cost(true, 1000), std::nullopt);

  auto off = new_assistant_off({});
  off->send_instruction(instruction(1, 1));
  off->send_instruction(instruction(2, 1));
  // No polling is needed: the switched-off backend stores its answers during the send itself.
  auto events = off->take_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].turn_id, 2u);
  EXPECT_EQ(events[1].outcome.end.text(), std::string(kTurnedOffText));
  EXPECT_TRUE(off->take_events().empty());

  auto developer = new_assistant_host(std::make_shared<FakeTransport>(std::vector<std::vector<std::string>>{}),
                                      std::make_shared<SessionTargets>(), {});
  EXPECT_EQ(developer->estimate_cost(true, 1000), 5000000u);
  EXPECT_EQ(developer->estimate_cost(false, 1000), 2500000u);
  // The largest token count would overflow when multiplied by 5000, so the estimate stays at the
  // maximum.
  EXPECT_EQ(developer->estimate_cost(true, ~0ull), ~0ull);
  EXPECT_EQ(developer->credits_line_now(), CreditsLine{CreditsLine::DeveloperConnection{}});
}

// The credits line is read at the account service's clock, as its snapshot is: a free
// grant that has not yet expired by that clock still counts.
TEST(AssistantHost, TheCreditsLineFollowsTheAccountServicesClock) {
  auto shared = std::make_shared<SharedAccount>(new_memory_credential_store());
  AccountServiceOptions o;
  o.server = "http://127.0.0.1:9";
  o.app_version = "1";
  o.account = shared;
  // Fixed at 1000, ahead of the grant's 5000. Read by the real time instead, the grant would count
  // as expired and the two lines would differ.
  o.clock = [] { return std::uint64_t{1000}; };
  auto host = new_hosted_assistant(std::make_shared<FakeTransport>(std::vector<std::vector<std::string>>{}),
                                   std::make_unique<AccountService>(o), shared, std::make_shared<SessionTargets>(), {});
  AccountView v;
  v.balance_mcredits = 10000;
  v.free = FreeGrant{4000, 5000, false};
  // The balance of 10 matches the 10000 mcredits above, so the stored line and the one computed at
  // the call can be equal.
  v.credits_line = CreditsLine{CreditsLine::Balance{10, v.free}};
  shared->replace_view(v);
  EXPECT_EQ(host->credits_line_now(), host->account_snapshot().credits_line);
}

}  // namespace
}  // namespace quodra::assistant
