// The session's LISP: one interpreter per open drawing, runs of typed lines, scripts,
// loaded files and structured calls, command functions (C:NAME) found by the session's
// command lookup, and the `appload` and `lisp` catalog entries.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/lisp/input_requests.h"
#include "engine/lisp/interpreter.h"
#include "engine/session/catalog.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::lisp {

/// Bounds of one run; its most evaluation steps are the session's `lisp_step_limit`.
struct LispRunLimits {
  std::uint64_t slice_steps = kLispSliceSteps;
  std::uint64_t cell_limit = 8000000;
  std::uint64_t text_limit = 67108864;
};

/// The most evaluation steps of LISP typed in answer to a command's prompt.
inline constexpr std::uint64_t kTypedAnswerSteps = 20000000;

/// The outcome of one finished run.
struct LispRunReport {
  std::optional<LispValue> value;
  std::optional<std::string> error;
  bool yielded = false;  // the run gave the frame back and goes on in a later frame
};

}  // namespace quodra::lisp

namespace quodra::engine {

/// What a waiting LISP run waits for: an input request without a base point (0) or with
/// one (1), the user's next input to the command a COMMAND call left running (2), or
/// its next slice after it gave the frame back (3).
enum class LispWait : std::uint8_t { Request = 0, RequestWithBase = 1, Command = 2, Yielded = 3 };

/// The session's LISP run (its `lisp_run` slot): the evaluation, what it waits for and
/// what its end needs.
struct LispRun {
  lisp::LispRun run;
  std::uint64_t doc_id = 0;
  DrawingPtr snapshot;
  std::vector<doc::Handle> selection;
  std::deque<lisp::LispValue> answers;  // answer input requests first, in order
  bool non_interactive = false;         // never waits for the user
  bool echo_value = false;              // the value is echoed when the run ends
  // Set while *ERROR* runs, and for a run whose error must not reach it (a fault inside
  // the interpreter, or a cancel once another drawing is current).
  bool in_error_handler = false;
  std::optional<std::string> error_being_handled;  // the message *ERROR* was called with
  std::uint64_t total = 0;
  std::uint64_t text_used = 0;
  std::uint64_t cell_limit = 0;
  std::optional<LispWait> wait;
  std::optional<lisp::LispInputRequest> request;  // what it asks, while it waits for a request
  bool may_yield = false;      // may give the frame back when a slice runs out
  bool step_limited = true;    // held to `max_steps`
  std::uint64_t max_steps = 0;
  bool assistant = false;      // started on the assistant's behalf
  std::string label = "LISP";  // names the run's undo step
  std::function<void(Session&, const lisp::LispRunReport&)> then;

  bool waits_for(LispWait w) const { return wait == w; }
  bool waits_for_request() const { return request.has_value(); }
  /// Waits for the request, as kind 0 or 1 by whether it has a base point.
  void wait_for_request(lisp::LispInputRequest r) {
    wait = r.first || r.base ? LispWait::RequestWithBase : LispWait::Request;
    request = std::move(r);
  }
  void stop_waiting() {
    wait.reset();
    request.reset();
  }
};

/// The session's `lisp_outcome` slot.
struct LispRunOutcome {
  lisp::LispRunReport report;
};

}  // namespace quodra::engine

namespace quodra::lisp {

class LispHost final : public engine::LispBridge {
 public:
  std::expected<void, engine::CommandError> eval_line(engine::Session& session, std::string_view source,
                                                      bool echo) override;
  /// Runs the C:NAME function of the current drawing's interpreter; none when undefined.
  std::optional<std::expected<void, engine::CommandError>> run_command_function(engine::Session& session,
                                                                                std::string_view name);

  /// How a run goes: whether its value is echoed at its end, whether its input requests
  /// never wait (each takes the next queued input, then nil), whether it may give the
  /// frame back between slices, and the label of its undo step.
  struct RunStart {
    bool echo_value = false;
    bool non_interactive = false;
    bool may_yield = false;
    std::deque<LispValue> inputs;
    std::string label = "LISP";
    std::uint64_t step_limit = 0;
  };
  /// Starts a run on the current drawing and drives it until it ends, waits or yields.
  /// Refused while another run is in progress. When the
  /// run ends, now or in a later frame, `then` gets its outcome.
  std::expected<LispRunReport, engine::CommandError> start(
      engine::Session& session, LispRun program, RunStart how,
      std::function<void(engine::Session&, const LispRunReport&)> then = nullptr);
  /// Runs a kept routine's program: its input requests never wait (each gets nil), and in
  /// the desktop program it gives frames back between slices like other runs. Its undo
  /// step bears `label`. When the run ends, now or in a later frame, the session's
  /// `routine_run` puts back what the routine set aside (it may reword the report) before
  /// the end is reported, and `then` gets the report.
  std::expected<LispRunReport, engine::CommandError> run_routine_program(
      engine::Session& session, std::vector<LispValue> expressions, std::string label,
      std::function<void(engine::Session&, const LispRunReport&)> then);

  // The run driver's frame side: queued texts, S::STARTUP, the per-frame step and Esc
  // for a run that gave the frame back.
  std::expected<void, engine::CommandError> run_queued_text(engine::Session& session,
                                                            std::string_view source) override;
  void call_startup(engine::Session& session) override;
  void frame_step(engine::Session& session) override;
  bool cancel_yielded(engine::Session& session) override;

  /// Keeps a loaded text under its source key in the session, for LOAD to find.
  static void keep_text(engine::Session& session, std::string_view name, std::string text);

  /// The interpreter of a document (made on first use).
  LispInterpreter& interpreter(std::uint64_t document_id);
  /// The interpreter of a document when its LISP was used already.
  LispInterpreter* existing_interpreter(std::uint64_t document_id);
  LispRunLimits limits;

  // A run waiting for the user's answer to an input request takes the session's input.
  bool is_waiting(engine::Session& session);
  /// Whether the waiting or yielded run was started for the assistant.
  bool assistant_run(engine::Session& session);
  /// Ends the run waiting for the user through its error path; false when none waits.
  bool fail_waiting(engine::Session& session, std::string_view message);
  std::optional<engine::Prompt> waiting_prompt(engine::Session& session);
  /// The waiting request's rubber band at the cursor: a line from its base point for a
  /// point, distance or angle, the rectangle for a corner; nothing for other requests.
  std::vector<std::pair<geom::Vec2, geom::Vec2>> waiting_rubber_band(engine::Session& session, geom::Vec2 cursor);
  /// True when a waiting run took the input (Esc cancels it).
  bool lisp_request_input(engine::Session& session, const engine::CommandInput& input);
  bool take_text(engine::Session& session, std::string_view text);

 private:
  /// Takes the session's run out of the waiting slot when `which` says it is the one.
  std::shared_ptr<engine::LispRun> take_waiting(engine::Session& session, const std::function<bool(const engine::LispRun&)>& which);
  std::shared_ptr<engine::LispRun> take_yielded(engine::Session& session);
  /// Ends a run taken from the slot through its error path with the message, its
  /// evaluation abandoned; with `skip_handler` its *ERROR* is not called.
  void end_run(engine::Session& session, std::shared_ptr<engine::LispRun> r, std::string message, bool skip_handler);
  void startup_step(engine::Session& session);
  void recover_frame_step(engine::Session& session, std::string_view what);
  bool answer(engine::Session& session, const std::function<LispInputOutcome(const LispInputRequest&)>& make);
  std::shared_ptr<engine::LispRun> take_paused(engine::Session& session);
  /// Ends a waiting run whose drawing is no longer current; true when it did.
  bool cancel_if_elsewhere(engine::Session& session);

  /// A run paused in a command: `give` hands the user's input to the command, then the
  /// run goes on. False when no command was left to take the input.
  bool resume_after_pause(engine::Session& session, std::shared_ptr<engine::LispRun> r,
                          const std::function<std::expected<void, engine::CommandError>()>& give);

  std::mutex lock_;
  std::map<const engine::Session*, std::shared_ptr<engine::LispRun>> waiting_;
  std::map<std::uint64_t, std::unique_ptr<LispInterpreter>> interpreters_;
};

/// Starts a run of `program` on the current drawing (see `LispHost::start`); its outcome
/// when it ended within the call, neither value nor error while it waits or yields.
std::expected<LispRunReport, engine::CommandError> start_lisp_run(engine::Session& session, LispRun program,
                                                                  bool echo_value, bool non_interactive,
                                                                  bool may_yield, std::deque<LispValue> inputs,
                                                                  std::string label, std::uint64_t step_limit);

/// Evaluates the session's run slice after slice until it ends (`finish_lisp_run`),
/// fails (`fail_lisp_run`), waits for the user or for a command, or gives the frame back;
/// a run that already waits is left as it is.
void drive_lisp_run(engine::Session& session);
/// The run's error path: the user's *ERROR* takes the message once, when it is a
/// function; otherwise the output so far and "; error: " with the message are echoed and
/// the run ends with the error.
void fail_lisp_run(engine::Session& session, std::string message);
/// The end of the run with its value or error: its output, its value's echo, its one
/// undo step, and the outcome kept in the session's `lisp_outcome` for its starter.
void finish_lisp_run(engine::Session& session, LispRunReport outcome);

// Runs of LISP text: the whole text is read first, and a reader error is the message
// "; error: " and the reader's message, with nothing evaluated or echoed. Each run is
// labelled "LISP".
/// Text typed in answer to a prompt: no echo, never waits, held to `kTypedAnswerSteps`.
std::expected<LispRunReport, engine::CommandError> eval_lisp_for_input(engine::Session& session,
                                                                       std::string_view text);
/// A script's or the queue's LISP line, or a loaded file: an interactive run may yield.
std::expected<LispRunReport, engine::CommandError> eval_lisp_line(engine::Session& session, std::string_view text,
                                                                  bool echo_value, bool non_interactive,
                                                                  std::deque<LispValue> inputs);
/// Structured calls, loaded sources and S::STARTUP: no echo, never waits, may yield.
std::expected<LispRunReport, engine::CommandError> eval_lisp_with_inputs(engine::Session& session,
                                                                         std::string_view text,
                                                                         std::deque<LispValue> inputs);

/// The value of the symbol `name` in the current drawing's LISP; none without a current
/// drawing, before its LISP is first used, or when the symbol is unbound.
std::optional<LispValue> lookup_lisp_symbol(engine::Session& session, std::string_view name);

/// A new selection set for LISP holding `handles`, numbered by the current drawing's
/// counter, which moves on by one.
LispValue new_pick_set(engine::Session& session, std::vector<std::uint64_t> handles);

/// The result of a run for structured callers: "value" (printed readably) or "error",
/// and "output", the command-line lines from `mark` on (none when the history was cut
/// below it).
engine::Json run_output_result(const engine::Session& session, std::size_t mark, const LispRunReport& outcome);

/// The answer of a structured call whose LISP work goes on in later frames, JSON null:
/// the call is recorded as pending, and its result is taken later by the id the session
/// gives the caller (`pending_call_result`).
engine::Json pending_lisp_call_answer(engine::Session& session, std::size_t mark);
/// Records the pending call under a new id, in place of an older one: `name` is the
/// loaded file's displayed name, `data` the C: commands defined before the load.
void set_pending_lisp_call(engine::Session& session, std::size_t mark, std::optional<std::string> name,
                           std::optional<std::vector<std::string>> data);
/// A run ended: the pending call's result goes into the ring of finished results (a
/// load is told as loaded, with the commands it defined).
void complete_pending_lisp_call(engine::Session& session, const LispRunReport& outcome);
/// The end of a kept routine's run: what its start set aside comes back, and with its
/// environment set aside its history lines are worded for the routine; true then.
bool end_routine_lisp_state(engine::Session& session);
/// The C: functions of the current drawing's LISP, sorted, without "C:".
std::vector<std::string> lisp_command_names(engine::Session& session);
/// The C: commands defined now that were not among `names_before`, as a JSON array.
engine::Json new_lisp_commands_json(engine::Session& session, const std::vector<std::string>& names_before);

/// Loads a LISP file the user chose: its code may ask for input and go on in later
/// frames; "{name} successfully loaded." is said unless its run failed.
std::expected<LispRunReport, engine::CommandError> load_lisp_file(engine::Session& session, std::string_view path,
                                                                  std::string text, bool non_interactive);
/// Loads a LISP file for a structured call; none when its run yielded, and the call is
/// then pending (its result comes when the run ends).
std::expected<std::optional<LispRunReport>, engine::CommandError> load_lisp_source(
    engine::Session& session, std::string_view path, std::string text, std::size_t mark,
    std::vector<std::string> names_before);
/// The recorded text of a loaded LISP file, found by the path's file key.
std::optional<std::string> loaded_lisp_source(const engine::Session& session, std::string_view path);

/// The process's host; `install_lisp` makes it every new session's interpreter.
LispHost& lisp_host();
void install_lisp();

/// A LISP file as `appload` reads it: the name its run goes by and its source text.
struct LispFileText {
  std::string name;
  std::string source;
};
/// Reads the file that the arguments `path`, `name` with `data` (base64), or `text`
/// name. A path that is no .lsp file gives the message the user reads; what can't be
/// read at all is an error of `appload`.
std::expected<std::variant<LispFileText, std::string>, engine::CommandError> read_lisp_file_args(
    const engine::Json& args);

/// The catalog entries `appload` and `lisp`.
std::vector<engine::CommandSpec> lisp_command_specs();

}  // namespace quodra::lisp
