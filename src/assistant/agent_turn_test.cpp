/*
 * Runs whole turns against a headless drawing, with the model replaced by scripted replies. Each
 * test hands the fixture's run a list of replies as streamed lines; FakeTransport plays one for
 * each step and fails when none is left. The tool calls in them go through the real tool code to
 * the drawing, unless a test passes a target of its own. Checks then look at four places: the
 * outcome, the conversation's messages and notes, the events sent out, and the number of entities
 * drawn. In the messages, index 0 is normally the instruction, 1 the reply and 2 the tool results.
 */
#include "assistant/agent_turn.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "assistant/fake_transport.h"
#include "assistant/testing/fake_service.h"
#include "assistant/tool_guard.h"
#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "mcp/headless_session.h"

namespace quodra::assistant {
namespace {

using testing::reply_lines;
using testing::text;

Json tool_use(std::string id, std::string name, Json input) {
  return Json{{"type", "tool_use"}, {"id", std::move(id)}, {"name", std::move(name)}, {"input", std::move(input)}};
}

// target refers to the session, so session has to be declared first. The conversation, the events
// and the drawing last for the whole test and pile up over several calls of run, while each call
// gets a new transport.
struct TurnFixture : ::testing::Test {
  std::unique_ptr<mcp::HeadlessSession> session = mcp::headless_control_session();
  AssistantTarget target{*session};
  Conversation conversation = new_conversation();
  std::atomic<bool> stop{false};
  std::vector<AgentEvent> events;

  TurnOutcome run(std::vector<std::vector<std::string>> steps, std::uint32_t max_steps = 25, Instruction instruction = {},
                  mcp::ToolTarget* other_target = nullptr) {
    transport = std::make_unique<FakeTransport>(std::move(steps));
    // Most tests do not care what the instruction says, so an empty text becomes "draw".
    if (instruction.text.empty()) instruction.text = "draw";
    return agent_turn(conversation, instruction, *transport, other_target ? *other_target : target, max_steps, stop,
                      [&](const AgentEvent& e) { events.push_back(e); });
  }
  std::size_t entity_count() const { return session->session().current_document()->drawing->model.count(); }
  std::size_t count(AgentEvent::Kind k) const {
    return std::count_if(events.begin(), events.end(), [&](const AgentEvent& e) { return e.kind == k; });
  }
  std::unique_ptr<FakeTransport> transport;
};

// Follows the normal path: one reply with text and a call, then a closing reply. That makes two
// steps and four messages: instruction, reply with the call, results, final reply.
TEST_F(TurnFixture, ToolCallsDrawAndTheTurnEndsDone) {
  TurnOutcome out = run({reply_lines(Json::array({text("Drawing."), tool_use("t1", "command_line", {{"text", "circle 0,0 5"}})}), "tool_use"),
                         reply_lines(Json::array({text("Done.")}), "end_turn")});
  EXPECT_EQ(out.end.kind(), TurnEndKind::Done) << out.end.text().value_or("");
  EXPECT_EQ(out.steps, 2u);
  EXPECT_EQ(entity_count(), 1u);
  EXPECT_EQ(out.tokens.input_tokens, 200u);
  EXPECT_EQ(out.tokens.output_tokens, 40u);
  // Each scripted reply reports 100 input and 20 output tokens. At 4000 and 20000 a token, one
  // step costs 800000 and the two together 1600000.
  EXPECT_EQ(out.estimated_cost, 2 * (100 * 4000 + 20 * 20000u));
  ASSERT_EQ(conversation.messages.size(), 4u);
  const Json& result = conversation.messages[2]["content"][0];
  EXPECT_EQ(result["type"], "tool_result");
  EXPECT_EQ(result["tool_use_id"], "t1");
  EXPECT_EQ(result["is_error"], false);
  EXPECT_EQ(count(AgentEvent::Kind::ToolStarted), 1u);
  // Index 0 is the text "Drawing.", so the call's start is at 1 and its finish at 2. Another event
  // sent before the call would shift these.
  EXPECT_EQ(events[1].label, "circle 0,0 5");
  EXPECT_FALSE(events[1].code) << "a command line is no code";
  EXPECT_TRUE(events[2].ok);
  std::string shown;
  for (const AgentEvent& e : events)
    if (e.kind == AgentEvent::Kind::Text) shown += e.text;
  EXPECT_EQ(shown, "Drawing.Done.");  // the answer after tool calls starts without a blank line
  // Both steps carried the conversation's turn number 1 and their step numbers.
  EXPECT_EQ(transport->requests()[1]["turn"], 1);
  EXPECT_EQ(transport->requests()[1]["step"], 2);
  // Pins how many tools the model is offered, so adding or removing one changes this number.
  EXPECT_EQ(transport->requests()[0]["tools"].size(), 10u);
  EXPECT_TRUE(conversation.notes.empty());
}

// Four refusals in one reply: an unknown tool, a save, a command that is not text, and a file
// command with a real path. The inputs are all JSON objects, so none is stopped by the check in
// collect_tool_calls and each fails as it is run. The turn still goes on to the next reply.
TEST_F(TurnFixture, BadCallsComeBackAsErrorsAndTheTurnGoesOn) {
  std::string path = ::testing::TempDir() + "/assistant-saved.dxf";
  std::vector<std::string> lines =
      reply_lines(Json::array({tool_use("a", "no_such_tool", Json::object()), tool_use("b", "save", Json::object()),
                               tool_use("c", "execute", {{"command", 5}}),
                               tool_use("d", "execute", {{"command", "saveas"}, {"params", {{"path", path}}}})}),
                  "tool_use");
  TurnOutcome out = run({lines, reply_lines(Json::array({text("ok")}), "end_turn")});
  EXPECT_EQ(out.end.kind(), TurnEndKind::Done);
  const Json& results = conversation.messages[2]["content"];
  ASSERT_EQ(results.size(), 4u);
  for (const Json& r : results) EXPECT_EQ(r["is_error"], true) << r.dump();
  EXPECT_EQ(count(AgentEvent::Kind::ToolFinished), 4u);
  // None of the refused calls may leave anything in the drawing.
  EXPECT_EQ(entity_count(), 0u);
  // File commands are refused to the assistant by the engine itself.
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A routine call that succeeds sends one more event, carrying what is needed to keep the routine:
// its name, code, description and inputs.
TEST_F(TurnFixture, ARoutineThatRanIsReportedWithItsInputs) {
  const std::string code = "(defun SPOT (at) (entmake (list '(0 . \"POINT\") (cons 10 at))))";
  const Json asks = Json::array({{{"label", "Where"}, {"kind", "point"}}});
  TurnOutcome out = run({reply_lines(Json::array({tool_use("r", "routine", {{"name", "SPOT"}, {"does", "marks a spot"},
                                                                          {"asks", asks}, {"code", code},
                                                                          {"values", {{1, 2}}}})}),
                                     "tool_use"),
                         reply_lines(Json::array({text("ok")}), "end_turn")});
  EXPECT_EQ(out.end.kind(), TurnEndKind::Done);
  auto kept = std::find_if(events.begin(), events.end(),
                           [](const AgentEvent& e) { return e.kind == AgentEvent::Kind::RoutineKept; });
  ASSERT_NE(kept, events.end());
  EXPECT_EQ(kept->label, "SPOT");
  EXPECT_EQ(kept->text, code);
  EXPECT_EQ(kept->summary, "marks a spot");
  // The inputs travel as JSON text, so they are compared after parsing and not by their spacing.
  EXPECT_EQ(Json::parse(kept->detail), asks);
  // The step itself carries the code it runs, as it starts.
  ASSERT_EQ(events[0].kind, AgentEvent::Kind::ToolStarted);
  EXPECT_EQ(events[0].code, code);
}

TEST_F(TurnFixture, ARoutineThatIsNoKeptDefinitionIsNotReported) {
  // A target that accepts every call, so only the reading of the definition can refuse.
  struct Accepting final : mcp::ToolTarget {
    mcp::CallResult call(std::string_view, const Json&) override { return Json::object(); }
    bool has_interface() const override { return false; }
    std::string description() const override { return "accepting"; }
  } accepting;
  // A name that cannot name a routine.
  TurnOutcome out = run({reply_lines(Json::array({tool_use("r", "routine", {{"name", "1A"}, {"code", "(defun 1A () 1)"}})}),
                                     "tool_use"),
                         reply_lines(Json::array({text("ok")}), "end_turn")},
                        25, {}, &accepting);
  EXPECT_EQ(out.end.kind(), TurnEndKind::Done);
  ASSERT_EQ(count(AgentEvent::Kind::ToolFinished), 1u);
  // Index 0 is the start and 1 the finish. The success matters here: after a failed call no
  // routine is reported anyway, and the check below would prove nothing about the definition.
  EXPECT_TRUE(events[1].ok) << "the call itself succeeded";
  EXPECT_EQ(count(AgentEvent::Kind::RoutineKept), 0u);
}

TEST_F(TurnFixture, AtMostSixteenCallsOfAReplyRun) {
  Json calls = Json::array();
  // The centers are 3 apart with a radius of 1, which gives 17 separate circles to count.
  for (int i = 0; i < 17; ++i) calls.push_back(tool_use("c" + std::to_string(i), "command_line", {{"text", fmt::format("circle {},0 1", i * 3)}}));
  TurnOutcome out = run({reply_lines(calls, "tool_use"), reply_lines(Json::array({text("ok")}), "end_turn")});
  EXPECT_EQ(out.end.kind(), TurnEndKind::Done);
  EXPECT_EQ(entity_count(), 16u);
  // The call over the limit sends no start event, so the user is not shown a step that never ran.
  // It does get an answer in the results, at index 16.
  EXPECT_EQ(count(AgentEvent::Kind::ToolStarted), 16u);
  const Json& last = conversation.messages[2]["content"][16];
  EXPECT_EQ(last["is_error"], true);
  EXPECT_EQ(last["content"][0]["text"],
            "Not run: one reply may make at most 16 tool calls. Make this call again in your next reply, 16 calls at most.");
}

// Plays one script for each way of ending and checks the note left for the next instruction.
// Stopping is covered by a test of its own further down.
TEST_F(TurnFixture, EndsAndNotes) {
  struct Case {
    std::vector<std::vector<std::string>> steps;
    std::uint32_t max_steps;
    TurnEndKind end;
    const char* note;  // nullptr: none
  };
  auto circle = [](int i) {
    return reply_lines(Json::array({tool_use("t", "command_line", {{"text", fmt::format("circle {},0 1", i)}})}), "tool_use");
  };
  std::vector<std::string> refusal = reply_lines(Json::array({text("no")}), "refusal");
  // The first script has six replies but asks for a limit of 1, which is raised to 5, so the sixth
  // reply is never played. The second needs two cut-off replies, as the first one is retried. The
  // empty script fails at its first step.
  std::vector<Case> cases = {
      {{circle(0), circle(3), circle(6), circle(9), circle(12), circle(15)}, 1, TurnEndKind::StepLimit,
       "(The previous request ended early: it used every step an instruction may take)."},
      {{reply_lines(Json::array({text("long")}), "max_tokens"), reply_lines(Json::array({text("long")}), "max_tokens")}, 25,
       TurnEndKind::CutOff,
       "(The previous request ended early: your reply was cut off at its length limit and nothing in it ran, so do the "
       "work in smaller parts)."},
      {{refusal}, 25, TurnEndKind::Declined, "(The previous request ended early: it was declined)."},
      {{}, 25, TurnEndKind::Failed, "(The previous request ended early: an error interrupted it)."},
      {{reply_lines(Json::array({text("x"), tool_use("t", "command_line", {{"text", "circle 0,0 1"}})}), "end_turn")}, 25,
       TurnEndKind::Done, nullptr},
  };
  for (Case& c : cases) {
    // A new conversation keeps the notes of one case out of the next. The drawing is not reset, so
    // the count at the end covers all five cases: it also shows that the circle in the end_turn
    // reply was not drawn.
    conversation = new_conversation();
    TurnOutcome out = run(c.steps, c.max_steps);
    EXPECT_EQ(out.end.kind(), c.end);
    if (c.note) EXPECT_EQ(conversation.notes, std::vector<std::string>{c.note});
    else EXPECT_TRUE(conversation.notes.empty());
  }
  // The step limit of 1 became 5, and the fifth reply's tool still ran.
  EXPECT_EQ(entity_count(), 5u);
}

// The cut-off reply holds a complete call, yet it must not be drawn or kept.
TEST_F(TurnFixture, CutOffReplyIsRetriedOnceAndDropped) {
  TurnOutcome out = run({reply_lines(Json::array({tool_use("t", "command_line", {{"text", "circle 0,0 1"}})}), "max_tokens"),
                         reply_lines(Json::array({text("smaller")}), "end_turn")});
  EXPECT_EQ(out.end.kind(), TurnEndKind::Done);
  EXPECT_EQ(entity_count(), 0u);
  // The three messages are the instruction, the request for smaller parts and the final reply. The
  // cut-off reply is missing from them.
  ASSERT_EQ(conversation.messages.size(), 3u);
  // rfind with position 0 matches at the start or not at all, so this tests the beginning of the
  // text.
  EXPECT_EQ(conversation.messages[1]["content"][0]["text"].get<std::string>().rfind("(Your last reply was cut off", 0), 0u);
}

TEST_F(TurnFixture, FailuresAreFramedForTheUser) {
  struct Case {
    std::vector<std::vector<std::string>> steps;
    // Just the start of the message, since the text for a malformed event goes on with details
    // from the parser. The empty string in each list of lines is the blank line that ends a
    // server-sent event. The ping script closes without an end to its reply, which is reported
    // differently from a lost connection.
    std::string message;
  } cases[] = {
      {{}, "The connection failed: the fake transport has no more replies"},
      {{{"event: content_block_start", "data: {broken", ""}},
       "The reply broke off: the server sent a malformed content_block_start event: "},
      {{{"event: ping", "data: {}", ""}}, "The reply broke off: the reply ended before it was complete"},
      {{reply_lines(Json::array({text("x")}), "end_turn")}, ""},
  };
  for (Case& c : cases) {
    TurnOutcome out = run(c.steps);
    if (c.message.empty()) continue;
    EXPECT_EQ(out.end.kind(), TurnEndKind::Failed);
    EXPECT_EQ(out.end.text()->substr(0, c.message.size()), c.message);
  }
}

// Covers both picture limits: 5 in one message are refused, and so are 3 more in a chat that has
// 18.
TEST_F(TurnFixture, AdmissionRefusesTooManyPictures) {
  Instruction instruction;
  instruction.text = "look";
  for (int i = 0; i < 5; ++i) instruction.pictures.push_back(Picture{"image/png", std::make_shared<const std::string>("p")});
  TurnOutcome out = run({}, 25, instruction);
  EXPECT_EQ(out.end.kind(), TurnEndKind::Failed);
  EXPECT_EQ(*out.end.text(), "A message can carry 4 pictures at most.");
  EXPECT_EQ(out.steps, 0u);
  // The refusal comes before the instruction is pushed, so the messages stay empty. The note is
  // queued all the same, because agent_turn adds it after any end but Done.
  EXPECT_TRUE(conversation.messages.empty());
  EXPECT_EQ(conversation.notes.size(), 1u);

  conversation.pictures = 18;
  // 3 pictures are within the limit for a message, so it is the chat's total of 21 that refuses
  // them.
  instruction.pictures.resize(3);
  EXPECT_EQ(*run({}, 25, instruction).end.text(),
            "A chat can hold 20 pictures. Start a new conversation to add more pictures.");
  instruction.pictures.resize(2);
  // 18 + 2 is exactly 20 and is admitted. The script is empty, so the connection failure proves
  // that the turn got past admission and tried a step.
  EXPECT_EQ(*run({}, 25, instruction).end.text(), "The connection failed: the fake transport has no more replies");
}

// Sets the stop flag while the n-th call runs.
struct StoppingTarget final : mcp::ToolTarget {
  mcp::ToolTarget& inner;
  std::atomic<bool>& stop;
  int calls = 0, stop_at;
  StoppingTarget(mcp::ToolTarget& t, std::atomic<bool>& s, int n) : inner(t), stop(s), stop_at(n) {}
  mcp::CallResult call(std::string_view m, const Json& p) override {
    // Counts from 1 and sets the flag before passing the call on, so the n-th call still takes
    // effect and the turn notices the stop before the next one.
    if (++calls == stop_at) stop = true;
    return inner.call(m, p);
  }
  bool has_interface() const override { return false; }
  std::string description() const override { return "stopping"; }
};

// The stop falls in the third of five calls. Three circles are drawn, and the last two calls get
// the stopped text, so that all five have an answer. One scripted reply is enough, as no further
// step is posted.
TEST_F(TurnFixture, StopDuringToolCallsAnswersTheRest) {
  Json calls = Json::array();
  for (int i = 0; i < 5; ++i) calls.push_back(tool_use("c" + std::to_string(i), "command_line", {{"text", fmt::format("circle {},0 1", i * 3)}}));
  StoppingTarget stopping(target, stop, 3);
  TurnOutcome out = run({reply_lines(calls, "tool_use")}, 25, {}, &stopping);
  EXPECT_EQ(out.end.kind(), TurnEndKind::Stopped);
  EXPECT_EQ(entity_count(), 3u);
  const Json& results = conversation.messages[2]["content"];
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[3]["content"][0]["text"], "Stopped by the user");
  EXPECT_EQ(results[4]["content"][0]["text"], "Stopped by the user");
  EXPECT_EQ(conversation.notes, std::vector<std::string>{"(The previous request was stopped by the user.)"});
}

TEST_F(TurnFixture, CallsInAFinalReplyAreAnsweredNotRun) {
  // A reply that ends the turn may still hold calls: each gets an answer, none runs.
  TurnOutcome out = run({reply_lines(Json::array({tool_use("a", "command_line", {{"text", "circle 0,0 5"}}),
                                                  tool_use("b", "command_line", {{"text", "circle 9,0 5"}})}),
                                     "end_turn")});
  EXPECT_EQ(out.end.kind(), TurnEndKind::Done);
  EXPECT_EQ(entity_count(), 0u);
  // The answers form the third message even though the turn is over, which keeps the chat fit for
  // the next instruction.
  ASSERT_EQ(conversation.messages.size(), 3u);
  const Json& results = conversation.messages[2]["content"];
  ASSERT_EQ(results.size(), 2u);
  for (const char* id : {"a", "b"}) {
    // Turns the id into its index, "a" to 0 and "b" to 1, which also checks that the answers keep
    // the order of the calls.
    const Json& r = results[id[0] - 'a'];
    EXPECT_EQ(r["tool_use_id"], id);
    EXPECT_EQ(r["is_error"], true);
    EXPECT_EQ(r["content"][0]["text"], "Not run: the turn ended before this call.");
  }
}

// agent_turn does not group its changes for undo itself. The caller brackets it with
// assistant.begin and assistant.end, as done here, and the second of these returns the summary.
TEST_F(TurnFixture, TheTurnIsOneUndoStepWithItsChangeSummary) {
  engine::Session& s = session->session();
  auto begun = engine::run_command_handler(s, "assistant.begin", Json::object());
  ASSERT_TRUE(begun) << begun.error().text();
  TurnOutcome out = run({reply_lines(Json::array({tool_use("a", "command_line", {{"text", "circle 0,0 5"}}),
                                                  tool_use("b", "command_line", {{"text", "circle 20,0 5"}}),
                                                  tool_use("c", "command_line", {{"text", "bad_command_xyz"}})}),
                                     "tool_use"),
                         reply_lines(Json::array({text("Two circles.")}), "end_turn")});
  EXPECT_EQ(out.end.kind(), TurnEndKind::Done);
  // The label's odd spacing is deliberate: spaces at the ends are dropped, and inner runs, the tab
  // included, become one space.
  auto summary = engine::run_command_handler(s, "assistant.end", Json{{"label", "  Draw   two\tcircles "}});
  ASSERT_TRUE(summary) << summary.error().text();
  // Three calls were made but two entities added, since the bad command draws nothing. It must not
  // spoil the group either.
  EXPECT_EQ((*summary)["counts"]["added"], 2);
  EXPECT_EQ((*summary)["added"].size(), 2u);
  EXPECT_EQ((*summary)["counts"]["modified"], 0);
  const engine::DocumentSlot& slot = *s.current_document();
  ASSERT_EQ(slot.undo.steps.size(), 1u);
  EXPECT_EQ(slot.undo.steps[0].label, "Draw two circles");
  // Undo is called on the session directly and not through the assistant's target. One undo has to
  // remove both circles.
  ASSERT_TRUE(session->call("engine.execute", Json{{"command", "undo"}, {"params", Json::object()}}));
  EXPECT_EQ(entity_count(), 0u);
}

}  // namespace
}  // namespace quodra::assistant
