/*
 * Drives the command-line and engine control methods through a ControlFixture and checks the
 * answers as JSON. Most tests send requests with `call` and then look at the running command, the
 * output and the number of entities in the drawing. The tests of deferred answers take the raw
 * outcome instead, expect a ReplyWhenIdle, pump the session until it is idle and only then call
 * `finish`. The LISP tests shrink the slice limit of the shared LISP host, so they must put it
 * back before another test runs.
 */
#include "ui/control/command_requests.h"

#include "engine/lisp/session_lisp.h"
#include "ui/control/control_test_support.h"
#include "ui/shell/command_line_state.h"
#include "ui/shell/raw_input.h"

namespace quodra::ui {
namespace {

using testing::ControlFixture;
using testing::Json;

// Walks one LINE through its prompts: the command name, two points, then an empty line that ends
// it. The two points give one segment, so one entity is in the drawing at the end.
TEST_F(ControlFixture, TypedLinesAnswerThePromptAndWhatTheyPrinted) {
  Json started = call("cmdline.input", {{"text", "line"}})["result"];
  EXPECT_EQ(started["running"], "line");
  EXPECT_EQ(started["prompt"], engine::prompt_line(app->session));
  EXPECT_TRUE(started["accept"]["point"].get<bool>());
  EXPECT_FALSE(started["output"].empty());
  call("cmdline.input", {{"text", "0,0"}});
  call("cmdline.input", {{"text", "100,100"}});
  Json ended = call("cmdline.input", {{"text", ""}})["result"];  // an empty line is Enter
  EXPECT_EQ(ended["running"], nullptr);
  EXPECT_EQ(ended["keywords"], Json::array());
  EXPECT_EQ(ended["accept"], nullptr);
  EXPECT_EQ(model_count(), 1u);
  EXPECT_FALSE(ended.contains("error"));
  EXPECT_LE(ended["history"].size(), 20u);

  // A refusal from the command line still counts as an answered request here, so `ok` stays true.
  // The message is also the last printed line, which ties `error` to `output`.
  Json refused = call("cmdline.input", {{"text", "nosuchcommand"}});
  EXPECT_EQ(refused["ok"], true);  // the user's client sees the error inside the result
  EXPECT_TRUE(refused["result"]["error"].is_string());
  EXPECT_EQ(refused["result"]["output"].back(), refused["result"]["error"]);
}

// Escape leaves no command running and reports no error, while a key name without a meaning of its
// own finishes the command as Enter would. The match ignores case, hence the capitals.
TEST_F(ControlFixture, KeysEnterAndEscape) {
  call("cmdline.input", {{"text", "line"}});
  Json escaped = call("cmdline.key", {{"key", "ESCAPE"}})["result"];
  EXPECT_EQ(escaped["running"], nullptr);
  EXPECT_FALSE(escaped.contains("error"));

  call("cmdline.input", {{"text", "line"}});
  call("cmdline.input", {{"text", "0,0"}});
  call("cmdline.input", {{"text", "3,4"}});
  EXPECT_EQ(call("cmdline.key", {{"key", "tab"}})["result"]["running"], nullptr);  // any other key is Enter
  EXPECT_EQ(model_count(), 1u);
}

// The control Esc while typing is held back drops it as the keyboard's Esc does.
TEST_F(ControlFixture, EscapeWhileInputWaitsDropsTheHeldTyping) {
  bool saving = true;
  // The callback reads `saving` by reference, so clearing the flag further down releases the input
  // without installing a new callback.
  app->services.background_save_running = [&](const AppState&) { return saving; };
  call("cmdline.input", {{"text", "line"}});
  std::vector<RawEvent> typed = {TextEvent{U'x'}, TextEvent{U'y'}, TextEvent{U'z'}};
  // While the save runs, the three typed characters are moved into `held_input` instead of
  // reaching the command line.
  raw_input_hook(*app, typed, false);
  ASSERT_EQ(app->held_input.size(), 3u);
  Json escaped = call("cmdline.key", {{"key", "esc"}})["result"];
  EXPECT_EQ(escaped["running"], nullptr);
  EXPECT_TRUE(app->held_input.empty());
  saving = false;
  // Frames with no new events of their own would hand back any typing still held, so events that
  // stay empty show that Escape discarded it rather than delayed it.
  for (int frame = 0; frame < 3; ++frame) {
    std::vector<RawEvent> events;
    raw_input_hook(*app, events, false);
    EXPECT_TRUE(events.empty());
  }
  EXPECT_EQ(command_line_state(*app).line, "");
}

// The same kind of refusal that a user's client receives as `ok` true with an error inside the
// result comes to the assistant as `ok` false. Its state also leaves out the history and the
// buffer.
TEST_F(ControlFixture, TheAssistantSeesTheBriefStateAndItsRefusalsAsErrors) {
  Json brief = call("cmdline.input", {{"text", "line"}}, true);
  EXPECT_EQ(brief["ok"], true);
  EXPECT_FALSE(brief["result"].contains("history"));
  EXPECT_FALSE(brief["result"].contains("buffer"));
  call("cmdline.key", {{"key", "esc"}}, true);
  Json refused = call("cmdline.input", {{"text", "qsave"}}, true);
  EXPECT_EQ(refused["ok"], false) << refused.dump();
}

TEST_F(ControlFixture, ExecuteTakesTheCommandOrTheIdAndMenuInvokeStartsIt) {
  // `id` names the command just as `command` does. With both points in the parameters the line is
  // complete at once, so nothing is left waiting at a prompt.
  Json by_id = call("engine.execute", {{"id", "line"}, {"params", {{"points", {{0, 0}, {1, 1}}}}}});
  EXPECT_EQ(by_id["ok"], true) << by_id.dump();
  EXPECT_EQ(model_count(), 1u);
  EXPECT_EQ(call("engine.execute", {{"command", "nosuchcommand"}})["error"], "unknown command `nosuchcommand`");
  EXPECT_EQ(call("ui.menu.invoke", Json::object())["error"], "missing `command`");
  // A menu item starts the command interactively, so CIRCLE is still running and waiting for its
  // first prompt when the answer is made.
  Json invoked = call("ui.menu.invoke", {{"command", "circle"}})["result"];
  EXPECT_EQ(invoked["running"], "circle");
  EXPECT_TRUE(invoked.contains("history"));
}

// An interactive command waiting for the user does not hold requests back: they answer
// its prompts, and a structured call runs beside it.
TEST_F(ControlFixture, RequestsRunWhileACommandWaitsForTheUser) {
  call("cmdline.input", {{"text", "line"}});
  Json executed = call("engine.execute", {{"command", "circle"}, {"params", {{"center", {0, 0}}, {"radius", 2}}}});
  EXPECT_EQ(executed["ok"], true) << executed.dump();
  // The circle is drawn from its parameters while LINE keeps its place at the prompt, so the state
  // still names `line`. The final count of two is this circle plus the segment finished
  // afterwards.
  EXPECT_EQ(executed["state"]["running"], "line");
  call("cmdline.input", {{"text", "0,0"}});
  call("cmdline.input", {{"text", "1,0"}});
  call("cmdline.key", {{"key", "enter"}});
  EXPECT_FALSE(app->session.running);
  EXPECT_EQ(model_count(), 2u);
}

TEST_F(ControlFixture, AScriptAnswersItsOutputOrOnlyItsError) {
  Json done = call("cmdline.script", {{"text", "line\n0,0\n2,2\n\n"}});
  ASSERT_EQ(done["ok"], true) << done.dump();
  EXPECT_TRUE(done["result"]["output"].is_array());
  EXPECT_EQ(done["result"]["state"]["running"], nullptr);
  EXPECT_EQ(model_count(), 1u);
  // The circle before the bad line is valid, yet the answer carries only the error: a failed
  // script has no `result` holding the output of the lines that worked.
  Json failed = call("cmdline.script", {{"text", "circle\n0,0\n5\nnosuchcommand\n"}});
  EXPECT_EQ(failed["ok"], false) << failed.dump();
  EXPECT_FALSE(failed.contains("result"));
}

TEST_F(ControlFixture, TheStateUsesTheCommandLinePanelWhenThereIsOne) {
  EXPECT_EQ(call("cmdline.state")["result"]["buffer"], "");
  // These hooks stand in for the panel. Once they are set, the state takes its buffer text and its
  // history flags from them.
  app->control.cmdline_buffer = [] { return std::string("cir"); };
  app->control.history_expanded = [] { return true; };
  app->control.history_at_end = [] { return true; };
  Json state = call("cmdline.state")["result"];
  EXPECT_EQ(state["buffer"], "cir");
  EXPECT_EQ(state["historyExpanded"], true);
  EXPECT_EQ(state["historyAtEnd"], true);
}

// LISP work that goes on over frames: the handler answers null, and each caller gets the
// run's own result once it has ended.
TEST_F(ControlFixture, LispWorkOverFramesAnswersItsResultWhenItEnds) {
  app->session.interactive = true;
  // The limits belong to the LISP host and outlive this test, so the destructor restores them even
  // when a failed ASSERT leaves the function early.
  struct SmallSlices {
    lisp::LispRunLimits saved = lisp::lisp_host().limits;
    SmallSlices() { lisp::lisp_host().limits.slice_steps = 1000; }
    ~SmallSlices() { lisp::lisp_host().limits = saved; }
  } small_slices;
  // The bound of 1000 pumps makes an evaluation that never ends fail the expectation instead of
  // hanging the test.
  auto until_idle = [&] {
    for (int i = 0; i < 1000 && app->session.lisp_yielded; ++i) engine::lisp_frame_pump(app->session);
    EXPECT_FALSE(app->session.lisp_yielded);
  };
  // A loop of 3000 rounds does not fit into a slice of 1000 steps, so the run has to yield. The
  // last form gives the value 7, and `princ` gives one line of output to tell apart from it.
  const std::string code = "(repeat 3000 (setq i 1)) (princ \"done\") 7";
  struct Case {
    const char* command;
    Json args;
    bool assistant;
  };
  for (const Case& c : {Case{"lisp", {{"code", code}}, false}, Case{"appload", {{"name", "w.lsp"}, {"text", code}}, false},
                        Case{"lisp", {{"code", code}}, true}}) {
    SCOPED_TRACE(std::string(c.command) + (c.assistant ? " from the assistant" : ""));
    ControlOutcome o = outcome("engine.execute", {{"command", c.command}, {"params", c.args}}, c.assistant);
    auto* later = std::get_if<ReplyWhenIdle>(&o);
    ASSERT_TRUE(later);
    until_idle();
    // `finish` may be called only after the pumping: it collects the value and output of the
    // finished run, which did not exist when the request returned.
    Json answer = later->finish(*app).get();
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_EQ(answer["result"]["value"], "7");
    EXPECT_EQ(answer["result"]["output"].front(), "done");
  }
  // Typed, the result is echoed when the run ends.
  outcome("cmdline.input", {{"text", "lisp {\"code\":\"(repeat 3000 (setq i 1)) 8\"}"}});
  until_idle();
  EXPECT_EQ(app->session.history.back(), R"({"output":[],"value":"8"})");
}

// The lines of a script that wait behind LISP work going on over frames keep the
// script's rule: the first refused or failed one fails the script, and none after it runs.
TEST_F(ControlFixture, AScriptWaitingBehindLispWorkStopsAtItsFirstFailure) {
  app->session.interactive = true;
  struct SmallSlices {
    lisp::LispRunLimits saved = lisp::lisp_host().limits;
    SmallSlices() { lisp::lisp_host().limits.slice_steps = 1000; }
    ~SmallSlices() { lisp::lisp_host().limits = saved; }
  } small_slices;
  struct Case {
    std::string failing, error;
  };
  const Case cases[] = {
      {"OSMODE abc", "line 2: `OSMODE abc`: invalid parameters for `setvar`: invalid value for OSMODE"},
      {"nosuchcommand", "unknown command `nosuchcommand`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    const std::string text = "(repeat 3000 (setq i 1))\n" + c.failing + "\nline\n0,0\n2,2\n\n";
    ControlOutcome o = outcome("cmdline.script", {{"text", text}});
    auto* later = std::get_if<ReplyWhenIdle>(&o);
    ASSERT_TRUE(later);
    // Waiting for the evaluation alone would stop too soon, because the lines behind it are still
    // queued. The loop therefore runs until the whole session counts as idle.
    for (int i = 0; i < 1000 && control_session_busy(app->session); ++i) engine::lisp_frame_pump(app->session);
    ASSERT_FALSE(control_session_busy(app->session));
    Json answer = later->finish(*app).get();
    EXPECT_EQ(answer["ok"], false) << answer.dump();
    EXPECT_NE(answer.value("error", "").find(c.error), std::string::npos) << answer.dump();
    // The LINE after the failing line would have added an entity or stayed running, so an empty
    // drawing and no running command prove that it was dropped.
    EXPECT_EQ(model_count(), 0u);
    EXPECT_FALSE(app->session.running);
    EXPECT_FALSE(app->session.script_running);
    // Both cases share one session, and an error left here would be taken for the next script's
    // first error.
    app->session.first_error.reset();
  }
}

// Busy: input the session queued still waits. Such a request answers once it has run,
// unless the session was busy already when the request began.
TEST_F(ControlFixture, TheWaitRule) {
  // The record is passed by value, so the same one serves both calls below.
  PendingControlReply record{PendingControlReply::Script{std::nullopt, 0}, false};
  app->session.lisp_running = true;
  // The session is busy in both calls and only `busy_at_start` differs: true answers at once,
  // false defers.
  EXPECT_TRUE(std::holds_alternative<ReplyNow>(run_or_defer_input(*app, record, true)));
  ControlOutcome later = run_or_defer_input(*app, record, false);
  ASSERT_TRUE(std::holds_alternative<ReplyWhenIdle>(later));
  app->session.lisp_running = false;
  // The error is set after the answer was deferred, so finding it in the reply shows that `finish`
  // reads the session's first error when it runs.
  app->session.first_error = "stopped at line 2";
  EXPECT_EQ(std::get<ReplyWhenIdle>(later).finish(*app).get()["error"], "stopped at line 2");
}

}  // namespace
}  // namespace quodra::ui
