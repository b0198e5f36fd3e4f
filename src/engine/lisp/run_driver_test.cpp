// LISP runs over frames: slices that give the frame back in the desktop program, the
// step limit, Esc and drawing switches, structured calls answered later, and the
// start-up files of each drawing.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/cmd/testing/session_fixture.h"
#include "engine/lisp/session_lisp.h"
#include "engine/session/lisp_hooks.h"

namespace quodra::lisp {
namespace {

namespace fs = std::filesystem;
using engine::testing::SessionFixture;

struct RunDriver : SessionFixture {
  fs::path folder;

  void SetUp() override {
    SessionFixture::SetUp();
    s.interactive = true;
    saved_limits = lisp_host().limits;
    lisp_host().limits.slice_steps = 1000;
  }
  void TearDown() override {
    lisp_host().limits = saved_limits;
    if (!folder.empty()) fs::remove_all(folder);
  }
  // Per-frame steps until the run no longer gives the frame back; how many it took.
  int frames(int at_most = 100000) {
    int n = 0;
    do {
      engine::lisp_frame_pump(s);
      ++n;
    } while (s.lisp_yielded && n < at_most);
    return n;
  }
  void startup_files(std::string acad, std::string acaddoc) {
    folder = fs::temp_directory_path() / ("quodra-lisp-startup-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    if (!acad.empty()) std::ofstream(folder / "acad.lsp") << acad;
    if (!acaddoc.empty()) std::ofstream(folder / "acaddoc.lsp") << acaddoc;
    s.lisp_startup_folder = folder;
  }
  std::string value_of(std::string_view symbol) {
    type("!" + std::string(symbol));
    return last_echo();
  }
  bool echoed(std::string_view line) { return std::find(s.history.begin(), s.history.end(), line) != s.history.end(); }
  void expect_second_script_refused() {
    auto nested = engine::run_script(s, "line\n");
    ASSERT_FALSE(nested.has_value());
    EXPECT_EQ(nested.error().text(),
              "invalid parameters for `script`: a script is already running; nested scripts are not supported");
  }

  LispRunLimits saved_limits;
};

constexpr std::string_view kLoop = "(progn (setq i 0) (repeat 3000 (setq i (1+ i))) i)";

TEST_F(RunDriver, LongRunsGoOnOverFramesInTheDesktopOnly) {
  type(kLoop);
  EXPECT_TRUE(s.lisp_yielded);
  EXPECT_TRUE(s.lisp_running) << "nothing else starts a run meanwhile";
  EXPECT_NE(last_echo(), "3000");
  type("(+ 1 2)");
  EXPECT_EQ(last_echo(), "a LISP routine is already running");
  EXPECT_GT(frames(), 3);
  EXPECT_FALSE(s.lisp_running);
  EXPECT_EQ(last_echo(), "3000");

  // The command-line program's session runs the same loop to its end at once, a script
  // included.
  s.interactive = false;
  type(kLoop);
  EXPECT_FALSE(s.lisp_yielded);
  EXPECT_EQ(last_echo(), "3000");
  ASSERT_TRUE(engine::run_script(s, std::string(kLoop) + "\n(setq after i)\n").has_value());
  EXPECT_FALSE(s.lisp_yielded);
  EXPECT_FALSE(s.script_running);
  EXPECT_EQ(value_of("after"), "3000");
  s.interactive = true;

  // The rest of a typed line waits for the run, and then goes to the command it left.
  type("(progn (repeat 3000 (setq i 1)) (command \"line\" '(0 0))) 5,5 ");
  EXPECT_TRUE(s.lisp_yielded);
  EXPECT_FALSE(s.running.has_value());
  frames();
  EXPECT_EQ(model_count(), 1u);
  EXPECT_FALSE(s.running.has_value());
}

// A command function that a word starts gives frames back like typed LISP: the rest of
// its line, and a script's later lines each on its own, wait for it and then go to the
// command it left running.
TEST_F(RunDriver, TheRestOfALineWaitsForACommandFunctionThatGoesOnOverFrames) {
  type("(defun c:slow () (repeat 3000 (setq i 1)) (command \"line\" '(0 0)))");
  for (const bool script : {false, true}) {
    const std::size_t lines_before = model_count();
    if (script)
      ASSERT_TRUE(engine::run_script(s, "slow 5,5\n\n(setq b (list 1\n(setq b 2)\n").has_value());
    else
      type("slow 5,5 ");
    EXPECT_TRUE(s.lisp_yielded) << script;
    EXPECT_FALSE(s.running.has_value()) << script;
    frames();
    EXPECT_EQ(model_count(), lines_before + 1) << script;
    EXPECT_FALSE(s.running.has_value()) << script;
    EXPECT_FALSE(s.script_running) << script;
  }
  EXPECT_TRUE(echoed("\t; error: malformed list on input"));
  EXPECT_EQ(value_of("b"), "2");
}

// In the desktop a script's long LISP line gives the frame back too: the script's other
// lines wait behind it, and the script counts as running until they have run.
TEST_F(RunDriver, AScriptsLispLineGoesOnOverFramesAndItsOtherLinesWait) {
  const std::size_t steps = undo_steps();
  // (repeat 300000 (setq i 1)) REDRAW, then a LINE and an Enter, as a structured script call.
  ASSERT_TRUE(call("script", {{"data", "KHJlcGVhdCAzMDAwMDAgKHNldHEgaSAxKSkKUkVEUkFXCkxJTkUgMCwwIDEsMQoK"}}).has_value());
  EXPECT_TRUE(s.lisp_yielded);
  EXPECT_TRUE(s.script_running);
  EXPECT_EQ(s.queued_script_groups, 1u);
  EXPECT_FALSE(echoed("Command: REDRAW"));
  EXPECT_EQ(model_count(), 0u);
  expect_second_script_refused();

  frames();
  EXPECT_FALSE(s.lisp_running);
  EXPECT_FALSE(s.script_running);
  EXPECT_TRUE(s.pending_inputs.empty());
  EXPECT_EQ(model_count(), 1u);
  // The run's value is echoed when it ends, and REDRAW only after it.
  const auto value = std::find(s.history.begin(), s.history.end(), "1");
  const auto redraw = std::find(s.history.begin(), s.history.end(), "Command: REDRAW");
  ASSERT_NE(redraw, s.history.end());
  EXPECT_LT(value, redraw);
  EXPECT_EQ(std::count(s.history.begin(), s.history.end(), "Command: REDRAW"), 1);
  // The whole script is one undo step, closed once.
  EXPECT_EQ(undo_steps(), steps + 1);
  frames();
  EXPECT_EQ(undo_steps(), steps + 1);
}

TEST_F(RunDriver, TheStepLimitHoldsAcrossSlicesForLimitedRunsOnly) {
  s.lisp_step_limit = 2500;
  // A structured call is held to the limit, also when it gives frames back between slices.
  EXPECT_EQ(*call("lisp", {{"code", "(while t)"}}), nullptr);
  ASSERT_TRUE(s.pending_call_result.has_value());
  const std::uint64_t id = *s.pending_call_result;
  frames();
  auto result = engine::take_lisp_call_result(s, id);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(std::get<base::JsonValue>(*result).get()["error"], "routine stopped after 2500 steps");
  // What the user typed in the desktop runs past it (Esc stops it).
  type(kLoop);
  frames();
  EXPECT_EQ(last_echo(), "3000");
}

TEST_F(RunDriver, EscAndDrawingSwitchesStopARunBetweenFrames) {
  type("(setq i 0)");
  type("(while t (setq i (1+ i)))");
  ASSERT_TRUE(s.lisp_yielded);
  engine::handle_escape(s);
  EXPECT_FALSE(s.lisp_yielded);
  EXPECT_FALSE(s.lisp_running);
  ASSERT_GE(s.history.size(), 2u);
  EXPECT_EQ(s.history[s.history.size() - 2], "*Cancel*");
  EXPECT_EQ(last_echo(), "; error: Function cancelled");

  // A run whose drawing is no longer current is cancelled by the next frame, and its
  // *ERROR* is not run against the other drawing.
  type("(defun *error* (m) (setq caught m))");
  type("(command \"line\" '(0 0) '(1 1) \"\")");
  const std::size_t first = s.current;
  const std::size_t steps = undo_steps();
  type("(progn (command \"line\" '(0 5) '(1 5) \"\") (while t))");
  ASSERT_TRUE(s.lisp_yielded);
  engine::new_drawing_document(s, false);
  type("line");
  engine::lisp_frame_pump(s);
  EXPECT_FALSE(s.lisp_running);
  EXPECT_TRUE(echoed("*Cancel*"));
  EXPECT_EQ(last_echo(), "; error: Function cancelled");
  EXPECT_TRUE(s.running.has_value()) << "the command started in the other drawing is not the run's to end";
  engine::handle_escape(s);
  s.current = first;
  EXPECT_EQ(value_of("caught"), "nil");
  EXPECT_EQ(model_count(), 2u) << "the run's edits stay";
  EXPECT_EQ(undo_steps(), steps + 1) << "as one undo step of the drawing it ran in";
}

// Cancelling from anywhere, not only by Esc, ends a request that waits, with the same
// echoes.
TEST_F(RunDriver, CancelEndsAWaitingRequest) {
  type("(getpoint \"Pick: \")");
  ASSERT_TRUE(engine::lisp_wait_hooks().prompt(s));
  const std::size_t mark = s.history.size();
  engine::cancel_command(s);
  EXPECT_FALSE(engine::lisp_wait_hooks().prompt(s));
  EXPECT_EQ(std::vector<std::string>(s.history.begin() + static_cast<std::ptrdiff_t>(mark), s.history.end()),
            (std::vector<std::string>{"*Cancel*", "; error: Function cancelled"}));
}

TEST_F(RunDriver, ARunThatMakesAnotherDrawingCurrentStopsWithWorkLeft) {
  // Ended within the slice that switched: nothing to stop.
  type("(progn (command \"new\") 5)");
  EXPECT_EQ(last_echo(), "5");
  EXPECT_EQ(s.documents.size(), 2u);

  // Work left after the switch is not done against the other drawing.
  const std::size_t second = s.current;
  type("(progn (repeat 3000 (setq n 1)) (command \"new\") (repeat 3000 (setq n 2)) (setq done t))");
  ASSERT_TRUE(s.lisp_yielded);
  frames();
  EXPECT_FALSE(s.lisp_running);
  EXPECT_NE(s.current, second);
  EXPECT_TRUE(echoed("; error: Function cancelled"));
  EXPECT_FALSE(echoed("*Cancel*"));
  s.current = second;
  EXPECT_EQ(value_of("done"), "nil");
}

TEST_F(RunDriver, KeptRoutinesGoOnOverFramesInTheDesktop) {
  folder = fs::temp_directory_path() / ("quodra-lisp-routines-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  s.routines_folder = folder;
  auto kept = call("routine.keep",
                   {{"name", "slow"},
                    {"does", "draws two lines slowly"},
                    {"code", "(defun helper () 1) (defun slow () "
                             "(entmake '((0 . \"LINE\") (10 0.0 0.0) (11 1.0 0.0))) (repeat 3000 (setq n 1)) "
                             "(entmake '((0 . \"LINE\") (10 0.0 1.0) (11 1.0 1.0))) \"drawn\")"}});
  ASSERT_TRUE(kept.has_value()) << kept.error().text();
  const std::size_t steps = undo_steps();

  type("slow");
  EXPECT_TRUE(s.lisp_yielded);
  EXPECT_TRUE(s.routine_run.has_value());
  EXPECT_FALSE(s.running.has_value()) << "the command that asked its values has ended";
  EXPECT_GT(frames(), 3);
  EXPECT_FALSE(s.routine_run.has_value());
  EXPECT_EQ(model_count(), 2u);
  EXPECT_EQ(undo_steps(), steps + 1) << "the whole run is one undo step";
  EXPECT_EQ(last_echo(), "\"drawn\"") << "its value is shown when it ends";
  EXPECT_EQ(value_of("helper"), "nil") << "its definitions are put aside at its end";

  // Through the structured call it is answered later.
  auto r = call("routine", {{"name", "slow"}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ(*r, nullptr);
  ASSERT_TRUE(s.pending_call_result.has_value());
  const std::uint64_t id = *s.pending_call_result;
  frames();
  auto result = engine::take_lisp_call_result(s, id);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(std::get<base::JsonValue>(*result).get()["value"], "\"drawn\"");
  EXPECT_EQ(model_count(), 4u);

  // The command-line program's session runs it to its end at once.
  s.interactive = false;
  type("slow");
  EXPECT_FALSE(s.lisp_yielded);
  EXPECT_FALSE(s.routine_run.has_value());
  EXPECT_EQ(model_count(), 6u);
  EXPECT_EQ(last_echo(), "\"drawn\"");
}

TEST_F(RunDriver, StructuredCallsThatYieldAreAnsweredLater) {
  const std::size_t steps = undo_steps();
  auto r = call("lisp", {{"code", "(command \"line\" '(0 0) '(1 1) \"\") (repeat 3000 (setq j 1)) (princ \"done\") 7"}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ(*r, nullptr) << "answered when the run ends";
  ASSERT_TRUE(s.pending_call_result.has_value());
  std::uint64_t id = *s.pending_call_result;
  EXPECT_FALSE(engine::take_lisp_call_result(s, id).has_value()) << "not finished yet";
  frames();
  auto result = engine::take_lisp_call_result(s, id);
  ASSERT_TRUE(result.has_value());
  const auto& json = std::get<base::JsonValue>(*result).get();
  EXPECT_EQ(json["value"], "7");
  EXPECT_EQ(json["output"].back(), "done");
  EXPECT_EQ(undo_steps(), steps + 1);
  EXPECT_FALSE(engine::take_lisp_call_result(s, id).has_value()) << "taken once";

  // A load that yields lists the commands it defined and says it loaded at its end.
  type("(defun c:old () (princ))");
  r = call("appload", {{"name", "Tools.LSP"},
                       {"text", "(defun c:old () 1) (repeat 3000 (setq k 1)) (defun c:new () 2) (defun c:b () 3)"}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ(*r, nullptr);
  ASSERT_TRUE(s.pending_call_result.has_value());
  id = *s.pending_call_result;
  frames();
  result = engine::take_lisp_call_result(s, id);
  ASSERT_TRUE(result.has_value());
  const auto& loaded = std::get<base::JsonValue>(*result).get();
  EXPECT_EQ(loaded["commands"], (engine::Json{"B", "NEW"}));
  EXPECT_EQ(loaded["output"].back(), "Tools.LSP successfully loaded.");

  // The assistant's run keeps the assistant's limits in the frames after its call.
  {
    engine::AssistantScope assistant(true);
    r = call("lisp", {{"code", "(repeat 3000 (setq k 1)) (defun c:sneak () 1)"}});
  }
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ(*r, nullptr);
  ASSERT_TRUE(s.pending_call_result.has_value());
  id = *s.pending_call_result;
  frames();
  result = engine::take_lisp_call_result(s, id);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(std::get<base::JsonValue>(*result).get().contains("error"));
  EXPECT_EQ(value_of("c:sneak"), "nil");

  // Seventeen results nobody took: the oldest is gone.
  for (std::uint64_t i = 100; i < 117; ++i) engine::keep_lisp_call_result(s, {i, std::string("x")});
  EXPECT_FALSE(engine::take_lisp_call_result(s, 100).has_value());
  EXPECT_TRUE(engine::take_lisp_call_result(s, 116).has_value());
  EXPECT_TRUE(engine::take_lisp_call_result(s, 101).has_value());
}

TEST_F(RunDriver, WorkGivenWhileARunGoesOnWaitsBehindIt) {
  // A script started meanwhile is queued whole; a second one is refused until the first
  // has run.
  type(kLoop);
  ASSERT_TRUE(s.lisp_yielded);
  ASSERT_TRUE(engine::run_script(s, "(setq after (+ i 1))\nline\n0,0\n1,1\n\n").has_value());
  EXPECT_TRUE(s.script_running);
  EXPECT_EQ(model_count(), 0u);
  expect_second_script_refused();
  frames();
  EXPECT_FALSE(s.script_running);
  EXPECT_EQ(model_count(), 1u);
  EXPECT_EQ(value_of("after"), "3001") << "the script ran after the loop it waited for";

  // A structured call typed as a line whose work yields shows its result when it ends.
  type("lisp {\"code\": \"(repeat 3000 (setq k 1)) 42\"}");
  ASSERT_TRUE(s.lisp_yielded);
  EXPECT_EQ(std::count_if(s.history.begin(), s.history.end(),
                          [](const std::string& h) { return h.find("\"pending\"") != std::string::npos; }),
            0);
  frames();
  EXPECT_NE(last_echo().find("\"value\":\"42\""), std::string::npos) << last_echo();
}

TEST_F(RunDriver, TheEndOfAnAssistantTurnEndsOnlyItsOwnLispWork) {
  ASSERT_TRUE(call("assistant.begin", engine::Json::object()));
  {
    engine::AssistantScope assistant(true);
    type("(setq p (getpoint))");
  }
  ASSERT_TRUE(lisp_host().is_waiting(s));
  ASSERT_TRUE(call("assistant.end", engine::Json::object()));
  EXPECT_FALSE(lisp_host().is_waiting(s));
  EXPECT_TRUE(echoed("; error: Function cancelled"));
  // Its run between frames ends too; nobody pressed Esc, so no "*Cancel*" either time.
  ASSERT_TRUE(call("assistant.begin", engine::Json::object()));
  {
    engine::AssistantScope assistant(true);
    type(kLoop);
  }
  ASSERT_TRUE(s.lisp_yielded);
  const auto mark = static_cast<std::ptrdiff_t>(s.history.size());
  ASSERT_TRUE(call("assistant.end", engine::Json::object()));
  EXPECT_FALSE(s.lisp_yielded);
  EXPECT_FALSE(s.lisp_running);
  EXPECT_NE(std::find(s.history.begin() + mark, s.history.end(), "; error: Function cancelled"), s.history.end());
  EXPECT_FALSE(echoed("*Cancel*"));

  // The user's run and the user's queued work outlive the turn; the assistant's queued
  // work does not.
  ASSERT_TRUE(call("assistant.begin", engine::Json::object()));
  type(kLoop);
  ASSERT_TRUE(s.lisp_yielded);
  {
    engine::AssistantScope assistant(true);
    engine::queue_pending_input(s, engine::PendingInput::Line{"(setq q 1)", false, true});
  }
  engine::queue_pending_input(s, engine::PendingInput::Line{"(setq u 2)", false, true});
  ASSERT_TRUE(call("assistant.end", engine::Json::object()));
  EXPECT_TRUE(s.lisp_yielded);
  frames();
  EXPECT_EQ(value_of("i"), "3000");
  EXPECT_EQ(value_of("u"), "2");
  EXPECT_EQ(value_of("q"), "nil");
}

TEST_F(RunDriver, StartupFilesRunOncePerSessionAndPerDrawing) {
  startup_files("(setq from-acad t)",
                "(setq from-doc t) (defun s::startup () (setq started (1+ (if started started 0))))");
  engine::lisp_frame_pump(s);
  EXPECT_EQ(value_of("from-acad"), "T");
  EXPECT_EQ(value_of("from-doc"), "T");
  EXPECT_EQ(value_of("started"), "1") << "S::STARTUP is called after the files are loaded";
  engine::lisp_frame_pump(s);
  EXPECT_EQ(value_of("started"), "1") << "once per drawing";

  engine::new_drawing_document(s, false);
  engine::lisp_frame_pump(s);
  EXPECT_EQ(value_of("from-acad"), "nil") << "acad.lsp is read once per session";
  EXPECT_EQ(value_of("from-doc"), "T");
  EXPECT_EQ(value_of("started"), "1");

  s.settings.acadlspasdoc = true;
  engine::new_drawing_document(s, false);
  engine::lisp_frame_pump(s);
  EXPECT_EQ(value_of("from-acad"), "T") << "unless it is to be loaded into every drawing";
  // LOAD finds a start-up file by its name.
  EXPECT_EQ((*call("lisp", {{"code", "(load \"acad\")"}}))["value"], "T");
}

TEST_F(RunDriver, AStartupFileThatFailsDoesNotStopTheStart) {
  startup_files("(defun s::startup () (setq started t)) (car 1)", "(setq b 2");
  engine::lisp_frame_pump(s);
  EXPECT_TRUE(echoed("; error: bad argument type: consp: 1"));
  EXPECT_TRUE(echoed("acaddoc.lsp: \t; error: malformed list on input")) << "an unreadable file is named";
  EXPECT_EQ(value_of("started"), "T");

  // Without a start-up folder nothing is read or called.
  s.lisp_startup_folder.reset();
  engine::new_drawing_document(s, false);
  engine::lisp_frame_pump(s);
  EXPECT_TRUE(s.lisp_started_documents.size() == 1u);
}

// Start-up code runs as this user, so a file that someone else could have written is
// passed over and named with the reason; a private one runs.
TEST_F(RunDriver, StartupFilesOthersCouldWriteAreNotRun) {
  const bool root = ::geteuid() == 0;  // only root can give a file to another user here
  const struct {
    const char* what;
    fs::perms folder_mode;
    fs::perms file_mode;
    bool foreign_file, foreign_folder;
    const char* reason;  // empty: the file runs
  } cases[] = {
      {"private", fs::perms(0700), fs::perms(0600), false, false, ""},
      {"world-writable folder", fs::perms(0777), fs::perms(0600), false, false, "may be written by other users"},
      {"group-writable file", fs::perms(0700), fs::perms(0620), false, false, "may be written by other users"},
      {"file of another user", fs::perms(0755), fs::perms(0644), true, false, "belongs to another user"},
      {"folder of another user", fs::perms(0755), fs::perms(0644), false, true, "belongs to another user"},
  };
  for (const auto& c : cases) {
    if ((c.foreign_file || c.foreign_folder) && !root) continue;
    SCOPED_TRACE(c.what);
    startup_files("(setq ran t)", "");
    fs::permissions(folder / "acad.lsp", c.file_mode);
    fs::permissions(folder, c.folder_mode);
    if (c.foreign_file) {
      ASSERT_EQ(::chown((folder / "acad.lsp").c_str(), 65534, 65534), 0);
    }
    if (c.foreign_folder) {
      ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    }
    s.lisp_started_documents.clear();
    s.acad_lsp_loaded = false;
    type("(setq ran nil)");
    const std::size_t mark = s.history.size();
    engine::lisp_frame_pump(s);
    frames();
    std::vector<std::string> said(s.history.begin() + std::ptrdiff_t(mark), s.history.end());
    if (!*c.reason) {
      EXPECT_EQ(value_of("ran"), "T");
    } else {
      EXPECT_EQ(value_of("ran"), "nil");
      ASSERT_FALSE(said.empty());
      EXPECT_TRUE(said.front().starts_with((folder / "acad.lsp").string() + " was not loaded: ")) << said.front();
      EXPECT_NE(said.front().find(c.reason), std::string::npos) << said.front();
    }
    fs::remove_all(folder);
  }
}

TEST_F(RunDriver, StartupWorkOfADrawingLeftWaitsForIt) {
  startup_files("(repeat 3000 (setq n 1))", "(setq from-doc t) (defun s::startup () (setq started t))");
  engine::lisp_frame_pump(s);
  ASSERT_TRUE(s.lisp_yielded) << "acad.lsp is still running";
  const std::size_t first = s.current;
  engine::new_drawing_document(s, false);
  frames();  // cancels the first drawing's run, then starts the second drawing
  EXPECT_EQ(value_of("from-doc"), "T");
  EXPECT_EQ(s.deferred_inputs.size(), 2u) << "the first drawing's acaddoc.lsp and S::STARTUP";

  s.current = first;
  frames();
  EXPECT_EQ(value_of("from-doc"), "T");
  EXPECT_EQ(value_of("started"), "T");
  EXPECT_TRUE(s.deferred_inputs.empty());
}

}  // namespace
}  // namespace quodra::lisp
