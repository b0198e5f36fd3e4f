#include "engine/lisp/session_lisp.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/files/base64_text.h"
#include "engine/files/file_access.h"
#include "engine/files/own_code_files.h"
#include "engine/log/engine_log.h"
#include "engine/lisp/appload_command.h"
#include "engine/lisp/input_requests.h"
#include "engine/lisp/lisp_json.h"
#include "engine/lisp/printer.h"
#include "engine/lisp/reader.h"
#include "engine/lisp/routine_commands.h"
#include "engine/lisp/source_files.h"
#include "engine/session/lisp_hooks.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"
#include "engine/units/julian_date.h"

namespace quodra::lisp {

namespace {

using engine::CommandError;
using engine::Session;

// A reader error is set off from the echoed line by a leading tab.
std::string reader_error_text(const LispError& e) { return "\t; error: " + e.message; }

std::uint64_t current_document_id(const Session& s) {
  const engine::DocumentSlot* doc = s.current_document();
  return doc ? doc->id : 0;
}

// The history may be cut while a run echoes; the lines from the mark on, or none.
std::vector<std::string> lines_since(const Session& s, std::size_t mark) {
  if (mark > s.history.size()) return {};
  return {s.history.begin() + static_cast<std::ptrdiff_t>(mark), s.history.end()};
}

LispValue lisp_input_from_json(const nlohmann::json& j) {
  if (j.is_array() && j.size() >= 2 && std::all_of(j.begin(), j.end(), [](const auto& e) { return e.is_number(); })) {
    std::vector<double> xs;
    for (const auto& e : j) xs.push_back(e.get<double>());
    return lisp_list_of_reals(xs);
  }
  return json_to_lisp_value(j);
}

}  // namespace

engine::Json run_output_result(const Session& s, std::size_t mark, const LispRunReport& r) {
  nlohmann::json out = nlohmann::json::object();
  if (r.value) out["value"] = lisp_value_to_text(*r.value, true);
  out["output"] = lines_since(s, mark);
  if (r.error) out["error"] = *r.error;
  return out;
}

bool end_routine_lisp_state(Session& session) {
  if (!session.routine_run) return false;
  engine::RoutineRun run = std::move(*session.routine_run);
  session.routine_run.reset();
  if (run.environment_set_aside)
    for (std::size_t i = std::min(run.history_mark, session.history.size()); i < session.history.size(); ++i)
      if (auto reworded = routine_refusal_text(session.history[i])) session.history[i] = std::move(*reworded);
  if (run.end) run.end(session);
  return run.environment_set_aside;
}

void set_pending_lisp_call(Session& session, std::size_t mark, std::optional<std::string> name,
                           std::optional<std::vector<std::string>> data) {
  const std::uint64_t id = ++session.lisp_call_serial;
  session.pending_lisp_call = engine::PendingLispCall{std::move(name), std::move(data), std::nullopt, id, mark};
}

// The work goes on in later frames, so the call answers null; the caller finds the
// call's id in `pending_call_result` and takes the result by it.
engine::Json pending_lisp_call_answer(Session& session, std::size_t mark) {
  set_pending_lisp_call(session, mark, std::nullopt, std::nullopt);
  return nullptr;
}

std::vector<std::string> lisp_command_names(Session& session) {
  const engine::DocumentSlot* doc = session.current_document();
  if (!doc) return {};
  std::vector<std::string> out;
  for (const auto& [sym, value] : lisp_host().interpreter(doc->id).env) {
    std::string_view name = static_cast<const LispText*>(sym)->text;
    if (name.size() > 2 && name.starts_with("C:") && (value.tag() == LispTag::Usubr || value.tag() == LispTag::Subr))
      out.emplace_back(name.substr(2));
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::expected<LispRunReport, CommandError> load_lisp_file(Session& session, std::string_view path, std::string text,
                                                          bool non_interactive) {
  LispHost::keep_text(session, path, text);
  auto loaded = eval_lisp_line(session, text, false, non_interactive, {});
  if (!loaded) return loaded;
  // Said also while the file's code waits for input; a failing load has said why already.
  if (!loaded->error) engine::session_echo(session, lisp_displayed_file_name(std::string(path)) + " successfully loaded.");
  return loaded;
}

std::expected<std::optional<LispRunReport>, CommandError> load_lisp_source(Session& session, std::string_view path,
                                                                           std::string text, std::size_t mark,
                                                                           std::vector<std::string> names_before) {
  LispHost::keep_text(session, path, text);
  auto r = eval_lisp_with_inputs(session, text, {});
  if (!r) return std::unexpected(r.error());
  const std::string shown = lisp_displayed_file_name(std::string(path));
  if (r->yielded) {
    // Told when the run ends, with the commands it defined.
    set_pending_lisp_call(session, mark, shown, std::move(names_before));
    return std::optional<LispRunReport>{};
  }
  if (!r->error) engine::session_echo(session, shown + " successfully loaded.");
  return std::optional<LispRunReport>(std::move(*r));
}

std::optional<std::string> loaded_lisp_source(const Session& session, std::string_view path) {
  auto it = session.loaded_lisp_files.find(engine::routine_file_key(path));
  if (it == session.loaded_lisp_files.end()) return std::nullopt;
  return it->second;
}

engine::Json new_lisp_commands_json(Session& session, const std::vector<std::string>& names_before) {
  nlohmann::json commands = nlohmann::json::array();
  for (const std::string& c : lisp_command_names(session))
    if (std::find(names_before.begin(), names_before.end(), c) == names_before.end()) commands.push_back(c);
  return commands;
}

namespace {

// A kept routine that started with no command running leaves none running when it ends.
void cancel_command_routine_left(Session& session) {
  if (session.routine_run && session.routine_run->idle_at_start && session.running) engine::cancel_command(session);
}

// A routine run in a world of its own words the assistant's refusals in its error for the
// routine, as its history lines are.
void end_routine_run(Session& session, std::optional<std::string>& error) {
  if (end_routine_lisp_state(session) && error)
    if (auto reworded = routine_refusal_text(*error)) error = std::move(*reworded);
}

engine::HandlerResult lisp_api(Session& session, const engine::Json& args) {
  if (!args.is_object() || !args.contains("code") || !args["code"].is_string())
    return std::unexpected(CommandError::invalid_params("lisp", "`code` is required"));
  std::deque<LispValue> answers;
  if (args.contains("inputs") && args["inputs"].is_array())
    for (const auto& e : args["inputs"]) answers.push_back(lisp_input_from_json(e));
  std::size_t mark = session.history.size();
  auto r = eval_lisp_with_inputs(session, args["code"].get_ref<const std::string&>(), std::move(answers));
  if (!r) return std::unexpected(CommandError::invalid_params("lisp", r.error().text()));
  if (r->yielded) return pending_lisp_call_answer(session, mark);
  return run_output_result(session, mark, *r);
}

engine::HandlerResult appload_api(Session& session, const engine::Json& args) {
  auto read = read_lisp_file_args(args);
  if (!read) return std::unexpected(read.error());
  if (const std::string* refusal = std::get_if<std::string>(&*read))
    return std::unexpected(CommandError::invalid_params("appload", *refusal));
  auto& [name, source] = std::get<LispFileText>(*read);
  const std::size_t mark = session.history.size();
  const std::vector<std::string> before = lisp_command_names(session);
  auto r = load_lisp_source(session, name, std::move(source), mark, before);
  if (!r) return std::unexpected(r.error());
  if (!*r) return nlohmann::json(nullptr);
  nlohmann::json out = run_output_result(session, mark, **r);
  out["commands"] = new_lisp_commands_json(session, before);
  return out;
}

// Typed LISP at a command's prompt answers the prompt with its value.
void give_value_to_command(Session& s, const LispValue& v) {
  if (auto given = submit_lisp_point(s, v)) {
    if (!*given) engine::session_echo(s, given->error().text());
    return;
  }
  // A number is given as typed in full: the printed form keeps six digits only.
  std::string text;
  if (v.tag() == LispTag::Str) {
    text = v.text();
  } else if (v.tag() == LispTag::Int) {
    text = std::to_string(v.as_int());
  } else if (v.tag() == LispTag::Real) {
    text = lisp_plain_real_text(v.as_real());
  } else {
    if (v.tag() != LispTag::Nil) engine::echo_refused_input(s, "Invalid input: " + lisp_value_to_text(v, true));
    return;
  }
  if (auto r = engine::submit_text_input(s, text, false); !r) engine::session_echo(s, r.error().text());
}

}  // namespace

std::expected<std::variant<LispFileText, std::string>, engine::CommandError> read_lisp_file_args(
    const engine::Json& args) {
  const std::string required = "`path`, or `name` with `data` (base64) or `text`, is required";
  if (!args.is_object() || args.empty()) return std::unexpected(CommandError::invalid_params("appload", required));
  auto str = [&](const char* key) -> const std::string* {
    return args.contains(key) && args[key].is_string() ? &args[key].get_ref<const std::string&>() : nullptr;
  };
  LispFileText file{str("name") ? *str("name") : "untitled.lsp", {}};
  if (const std::string* text = str("text")) {
    file.source = *text;
  } else if (const std::string* data = str("data")) {
    std::optional<std::string> bytes = engine::decode_base64(*data);
    if (!bytes) return std::unexpected(CommandError::invalid_params("appload", "invalid base64"));
    file.source = base::utf8_lossy(*bytes);
  } else if (const std::string* path = str("path"); path && !base::trim_unicode(*path).empty()) {
    if (!is_lsp_file_name(*path))
      return std::variant<LispFileText, std::string>(std::in_place_index<1>,
                                                     *path + ": not a LISP file (APPLOAD loads .lsp files)");
    std::optional<std::string> text = engine::read_text_file_lossy(*path);
    if (!text) return std::unexpected(CommandError::invalid_params("appload", *path + ": can't read the file"));
    file.source = std::move(*text);
    file.name = *path;
  } else {
    return std::unexpected(CommandError::invalid_params("appload", required));
  }
  return std::variant<LispFileText, std::string>(std::move(file));
}

LispHost& lisp_host() {
  static LispHost* host = new LispHost;  // lives as long as the program; sessions point at it
  return *host;
}

void install_lisp() {
  engine::set_default_lisp_bridge(&lisp_host());
  engine::set_command_function_lookup(
      [](Session& s, std::string_view name) {
        if (auto ran = lisp_host().run_command_function(s, name)) return ran;
        return start_typed_routine(s, name);
      });
  engine::set_lisp_wait_hooks({
      .prompt = [](Session& s) { return lisp_host().waiting_prompt(s); },
      .take_input = [](Session& s, const engine::CommandInput& in) { return lisp_host().lisp_request_input(s, in); },
      .take_text = [](Session& s, std::string_view text) { return lisp_host().take_text(s, text); },
      .assistant_run = [](Session& s) { return lisp_host().assistant_run(s); },
      .fail_waiting = [](Session& s, std::string_view message) { return lisp_host().fail_waiting(s, message); },
      .run_exists = [](Session& s) { return lisp_host().is_waiting(s); },
      .rubber_band = [](Session& s, geom::Vec2 c) { return lisp_host().waiting_rubber_band(s, c); },
  });
  engine::set_lisp_env_hooks({
      .snapshot = [](Session&, std::uint64_t id) -> engine::LispEnvCopy {
        return std::make_shared<const LispEnv>(lisp_host().interpreter(id).env);
      },
      .restore = [](Session&, std::uint64_t id, const engine::LispEnvCopy& copy) {
        lisp_host().interpreter(id).env = *static_cast<const LispEnv*>(copy.get());
      },
  });
}

LispInterpreter& LispHost::interpreter(std::uint64_t document_id) {
  std::lock_guard guard(lock_);
  std::unique_ptr<LispInterpreter>& slot = interpreters_[document_id];
  if (!slot) slot = lisp_new_interpreter();
  return *slot;
}

LispInterpreter* LispHost::existing_interpreter(std::uint64_t document_id) {
  std::lock_guard guard(lock_);
  auto it = interpreters_.find(document_id);
  return it == interpreters_.end() ? nullptr : it->second.get();
}

void LispHost::keep_text(Session& session, std::string_view name, std::string text) {
  session.loaded_lisp_files[engine::routine_file_key(name)] = std::move(text);
}

std::expected<LispRunReport, CommandError> LispHost::start(Session& session, LispRun program, RunStart how,
                                                           std::function<void(Session&, const LispRunReport&)> then) {
  if (session.lisp_running || is_waiting(session))
    return std::unexpected(CommandError::message("a LISP routine is already running"));
  // Without a drawing, LISP still evaluates; it just has nothing to undo.
  engine::DocumentSlot* doc = session.current_document();
  auto r = std::make_shared<engine::LispRun>();
  r->run = std::move(program);
  r->doc_id = doc ? doc->id : 0;
  r->snapshot = doc ? doc->drawing : nullptr;
  if (doc) r->selection = doc->selection;
  r->answers = std::move(how.inputs);
  r->non_interactive = how.non_interactive;
  r->echo_value = how.echo_value;
  r->cell_limit = std::max(limits.cell_limit, live_cell_count());
  r->assistant = engine::assistant_file_flag();
  // A script's run gives the frame back like any other: the script's lines after it wait
  // in the pending-input queue until it has ended. Runs the user started in the desktop
  // program may run as long as they like (Esc stops them); every other run, script input
  // from a control request too, is held to the step limit.
  r->may_yield = how.may_yield;
  r->step_limited = session.script_input || how.non_interactive || !session.interactive;
  r->max_steps = how.step_limit;
  r->label = std::move(how.label);
  r->then = std::move(then);
  session.lisp_outcome.reset();
  session.lisp_run = std::move(r);
  drive_lisp_run(session);
  // The run's value or error when it ended within this call; otherwise whether it gave
  // the frame back.
  LispRunReport out;
  if (session.lisp_outcome) {
    out = std::move(session.lisp_outcome->report);
    session.lisp_outcome.reset();
  } else {
    out.yielded = session.lisp_run && session.lisp_run->waits_for(engine::LispWait::Yielded);
  }
  return out;
}

std::expected<LispRunReport, CommandError> LispHost::run_routine_program(
    Session& session, std::vector<LispValue> expressions, std::string label,
    std::function<void(Session&, const LispRunReport&)> then) {
  return start(session, lisp_new_run(std::move(expressions)),
               RunStart{.non_interactive = true, .may_yield = true, .label = std::move(label),
                        .step_limit = session.lisp_step_limit},
               std::move(then));
}

std::expected<LispRunReport, CommandError> start_lisp_run(Session& session, LispRun program, bool echo_value,
                                                          bool non_interactive, bool may_yield,
                                                          std::deque<LispValue> inputs, std::string label,
                                                          std::uint64_t step_limit) {
  return lisp_host().start(session, std::move(program),
                           LispHost::RunStart{echo_value, non_interactive, may_yield, std::move(inputs),
                                              std::move(label), step_limit});
}

namespace {

std::expected<LispRunReport, CommandError> eval_lisp_text(Session& session, std::string_view text, bool echo_value,
                                                          bool non_interactive, bool may_yield,
                                                          std::deque<LispValue> inputs, std::uint64_t step_limit) {
  auto exprs = lisp_read_all(text);
  if (!exprs) return std::unexpected(CommandError::message(reader_error_text(exprs.error())));
  return start_lisp_run(session, lisp_new_run(std::move(*exprs)), echo_value, non_interactive, may_yield,
                        std::move(inputs), "LISP", step_limit);
}

}  // namespace

std::expected<LispRunReport, CommandError> eval_lisp_for_input(Session& session, std::string_view text) {
  // The user is answering a command: the expression runs at once and asks nothing itself.
  return eval_lisp_text(session, text, false, true, false, {},
                        std::min(session.lisp_step_limit, kTypedAnswerSteps));
}

std::expected<LispRunReport, CommandError> eval_lisp_line(Session& session, std::string_view text, bool echo_value,
                                                          bool non_interactive, std::deque<LispValue> inputs) {
  return eval_lisp_text(session, text, echo_value, non_interactive, !non_interactive, std::move(inputs),
                        session.lisp_step_limit);
}

std::expected<LispRunReport, CommandError> eval_lisp_with_inputs(Session& session, std::string_view text,
                                                                 std::deque<LispValue> inputs) {
  return eval_lisp_text(session, text, false, true, true, std::move(inputs), session.lisp_step_limit);
}

std::optional<LispValue> lookup_lisp_symbol(Session& session, std::string_view name) {
  const engine::DocumentSlot* doc = session.current_document();
  if (!doc) return std::nullopt;
  LispInterpreter* interp = lisp_host().existing_interpreter(doc->id);
  if (!interp) return std::nullopt;
  LispValue v = lisp_symbol_value(*interp, lisp_symbol(name));
  if (v.tag() == LispTag::Nil) return std::nullopt;
  return v;
}

LispValue new_pick_set(Session& session, std::vector<std::uint64_t> handles) {
  auto* set = new LispSelectionSet;
  set->number = lisp_host().interpreter(current_document_id(session)).next_selection_set_number++;
  set->handles = std::move(handles);
  return LispValue::adopt(LispTag::Pickset, set);
}

std::shared_ptr<engine::LispRun> LispHost::take_waiting(Session& session,
                                                          const std::function<bool(const engine::LispRun&)>& which) {
  if (!session.lisp_run || !which(*session.lisp_run)) return nullptr;
  return std::move(session.lisp_run);
}

std::shared_ptr<engine::LispRun> LispHost::take_yielded(Session& session) {
  std::shared_ptr<engine::LispRun> r = take_waiting(session, [](const engine::LispRun& w) { return w.waits_for(engine::LispWait::Yielded); });
  if (!r) return nullptr;
  r->stop_waiting();
  session.lisp_yielded = false;
  return r;
}

void LispHost::end_run(Session& session, std::shared_ptr<engine::LispRun> r, std::string message, bool skip_handler) {
  // Unwinding puts back every binding the waiting calls made. Point modifiers stacked
  // for the request it waited at go with it, so that they do not reach the next prompt.
  if (r->waits_for_request()) session.point_modifiers.clear();
  r->stop_waiting();
  lisp_abandon_run(r->run, interpreter(r->doc_id));
  if (skip_handler) r->in_error_handler = true;
  // The assistant's run fails as the assistant's.
  engine::AssistantScope scope(r->assistant || engine::assistant_file_flag());
  session.lisp_run = std::move(r);
  fail_lisp_run(session, std::move(message));
}

// The end of a structured call that went on in later frames: its result is kept for the
// caller, and a file load says so.
void complete_pending_lisp_call(Session& session, const LispRunReport& report) {
  if (!session.pending_lisp_call) return;
  engine::PendingLispCall call = std::move(*session.pending_lisp_call);
  session.pending_lisp_call.reset();
  if (call.name && !report.error) engine::session_echo(session, *call.name + " successfully loaded.");
  nlohmann::json result = run_output_result(session, call.mark, report);
  if (call.name) result["commands"] = new_lisp_commands_json(session, call.names.value_or(std::vector<std::string>{}));
  engine::LispCallResult kept{call.id, base::JsonValue(result)};
  if (call.snapshot) {
    engine::HandlerResult finished = engine::finish_structured_call(session, std::move(*call.snapshot), std::move(result));
    if (finished)
      kept.value = base::JsonValue(*finished);
    else
      kept.value = finished.error().text();
  }
  engine::keep_lisp_call_result(session, std::move(kept));
}

void drive_lisp_run(Session& session) {
  std::shared_ptr<engine::LispRun> r = std::move(session.lisp_run);
  if (!r) return;
  if (r->wait) {
    session.lisp_run = std::move(r);
    return;
  }
  LispHost& host = lisp_host();
  // The assistant's run stays the assistant's when it goes on later, with its limits.
  engine::AssistantScope scope(r->assistant || engine::assistant_file_flag());
  LispInterpreter& interp = host.interpreter(r->doc_id);
  session.lisp_running = true;
  LispMeters& meters = lisp_meters();
  const LispMeters saved_meters = meters;
  meters = LispMeters{r->cell_limit, r->text_used, host.limits.text_limit, 0};
  // The run goes back into the slot with what it used of its meters; the caller's come back.
  auto put_back = [&] {
    r->text_used = meters.text_used;
    meters = saved_meters;
    session.lisp_run = std::move(r);
  };
  LispContext ctx{&session, interp};
  if (session.lisp_startup_folder) ctx.lisp_folder = session.lisp_startup_folder->string();
  const std::uint64_t slice = session.step_slice_override.value_or(host.limits.slice_steps);
  for (;;) {
    std::uint64_t steps = 0;
    ctx.work_tally = 0;
    LispStepResult step;
    const std::uint64_t document_before = current_document_id(session);
    std::uint64_t budget = std::max<std::uint64_t>(slice, 1);
    if (r->step_limited) budget = std::min(budget, r->max_steps - std::min(r->total, r->max_steps) + 1);
    // A fault inside the interpreter ends the run, with the drawing as it began.
    std::optional<std::string> fault;
    try {
      step = lisp_eval_step(r->run, ctx, budget, steps);
    } catch (const std::exception& e) {
      fault = *e.what() ? e.what() : "panic";
    } catch (...) {
      fault = "panic";
    }
    if (fault) {
      for (engine::DocumentSlot& d : session.documents)
        if (d.id == r->doc_id && r->snapshot) {
          d.drawing = r->snapshot;
          d.selection = r->selection;
        }
      lisp_abandon_run(r->run, interp);
      r->in_error_handler = true;
      step = LispStepResult{};
      step.kind = LispStepResult::Kind::Failed;
      step.error = LispError{"internal error: " + *fault, true};
    }
    const std::uint64_t used = steps + ctx.work_tally;
    r->total = used > UINT64_MAX - r->total ? UINT64_MAX : r->total + used;
    flush_lisp_output(session, interp, false);
    if (current_document_id(session) != document_before) {
      // The run made another drawing current (a COMMAND call of NEW or a switch): the
      // LISP work queued for other drawings waits for them, what is left in the queue
      // is now the current drawing's, and a run with work still to do must not go on
      // against a drawing it did not start in (nor its *ERROR*).
      engine::hand_queue_to_current_document(session);
      if (step.kind == LispStepResult::Kind::OutOfSteps) {
        lisp_abandon_run(r->run, interp);
        r->in_error_handler = true;
        put_back();
        fail_lisp_run(session, "Function cancelled");
        return;
      }
    }
    switch (step.kind) {
      case LispStepResult::Kind::OutOfSteps:
        if (r->step_limited && r->total > r->max_steps) {
          const std::uint64_t limit = r->max_steps;
          put_back();
          fail_lisp_run(session, "routine stopped after " + std::to_string(limit) + " steps");
          return;
        }
        if (r->may_yield && session.interactive) {
          // The frame goes on; the per-frame step continues the run with its next slice.
          // It stays the session's LISP run meanwhile, so nothing else starts one.
          r->wait = engine::LispWait::Yielded;
          session.lisp_yielded = true;
          put_back();
          return;
        }
        break;
      case LispStepResult::Kind::Suspended: {
        auto* req = std::get_if<LispInputRequest>(&*step.request);
        if (req && !r->answers.empty()) {
          lisp_resume(r->run, std::move(r->answers.front()));
          r->answers.pop_front();
          break;
        }
        if (!r->non_interactive && (req || session.running)) {
          // The user answers: the run waits with its request until the session hands
          // it the next input. At a command pause that input is the running command's.
          if (req)
            r->wait_for_request(std::move(*req));
          else
            r->wait = engine::LispWait::Command;
          // Time spent waiting for the user is not the run's: its step count starts again.
          r->total = 0;
          // Not running while it waits, so that the program hands the user's input on.
          session.lisp_running = false;
          put_back();
          return;
        }
        // Prepared answers never wait, and a pause with no command left to give the
        // input to has nothing to wait for. A run that cannot wait ends the command it
        // would have waited for (a selection SSGET started takes nothing then).
        if (!req && session.running) engine::cancel_command(session);
        lisp_resume(r->run, LispValue());
        break;
      }
      case LispStepResult::Kind::Finished: {
        LispRunReport outcome;
        outcome.value = std::move(step.value);
        put_back();
        finish_lisp_run(session, std::move(outcome));
        return;
      }
      case LispStepResult::Kind::Failed:
        put_back();
        fail_lisp_run(session, std::move(step.error.message));
        return;
    }
  }
}

void fail_lisp_run(Session& session, std::string message) {
  std::shared_ptr<engine::LispRun> r = std::move(session.lisp_run);
  if (!r) return;
  session.lisp_running = true;
  LispInterpreter& interp = lisp_host().interpreter(r->doc_id);
  // A failed run leaves no block definition and no command of its own half done;
  // *ERROR* starts from an idle command line. A command in another drawing is not
  // the run's.
  interp.pending_block.reset();
  interp.pending_block_entities.clear();
  if (session.running && current_document_id(session) == r->doc_id) engine::cancel_command(session);
  LispValue handler = lisp_symbol_value(interp, lisp_symbol("*ERROR*"));
  if (!r->in_error_handler && (handler.tag() == LispTag::Usubr || handler.tag() == LispTag::Subr)) {
    // The handler takes the error's place; the run's outcome stays that error.
    r->in_error_handler = true;
    r->stop_waiting();
    r->echo_value = false;
    r->error_being_handled = message;
    r->run = lisp_new_apply_run(std::move(handler), {lisp_string_value(message)});
    r->total = 0;
    session.lisp_run = std::move(r);
    drive_lisp_run(session);
    return;
  }
  // The message of the run's own error, or of a failing *ERROR* after it.
  session.lisp_run = std::move(r);
  flush_lisp_output(session, interp, true);
  engine::session_echo(session, "; error: " + message);
  LispRunReport outcome;
  outcome.error = std::move(message);
  finish_lisp_run(session, std::move(outcome));
}

void finish_lisp_run(Session& session, LispRunReport outcome) {
  std::shared_ptr<engine::LispRun> r = std::move(session.lisp_run);
  if (!r) return;
  // *ERROR* returning normally leaves the run with the error it handled.
  if (r->error_being_handled && outcome.value) {
    outcome.value.reset();
    outcome.error = *r->error_being_handled;
  }
  LispInterpreter& interp = lisp_host().interpreter(r->doc_id);
  flush_lisp_output(session, interp, true);
  cancel_command_routine_left(session);
  session.lisp_running = false;

  // The whole run is one undo step, also when another drawing became current meanwhile.
  engine::DocumentSlot* after = nullptr;
  for (engine::DocumentSlot& d : session.documents)
    if (d.id == r->doc_id) after = &d;
  lisp_put_back_previous_selection(interp, after ? &after->previous_selection : nullptr);
  if (after && r->snapshot && after->drawing != r->snapshot) {
    engine::push_undo_step(*after, engine::UndoStep{r->label, std::move(r->selection), std::move(r->snapshot)});
    ++after->change_counter;
  }
  end_routine_run(session, outcome.error);
  // A failed run is echoed only, so a script goes on past it unless watched.
  if (outcome.error) engine::ScriptWatch::refused(session, "; error: " + *outcome.error);
  complete_pending_lisp_call(session, outcome);
  if (outcome.value && r->echo_value) {
    // (PRINC) as the last expression prints nothing: a routine's quiet end.
    if (std::string shown = lisp_value_to_text(*outcome.value, true); !shown.empty())
      engine::session_echo(session, shown);
  }
  // The follow-up may start another run, whose own outcome its starter takes; this
  // run's outcome is kept after it for this run's starter.
  if (auto then = std::move(r->then)) {
    r.reset();
    then(session, outcome);
  }
  session.lisp_outcome = std::make_shared<engine::LispRunOutcome>(engine::LispRunOutcome{std::move(outcome)});
}

std::vector<std::pair<geom::Vec2, geom::Vec2>> LispHost::waiting_rubber_band(Session& session, geom::Vec2 c) {
  if (!is_waiting(session)) return {};
  const engine::LispRun& r = *session.lisp_run;
  if (!r.waits_for_request()) return {};
  const LispInputRequest& q = *r.request;
  const std::optional<LispPoint> base = q.first ? q.first : q.base;
  if (!base) return {};
  const geom::Vec2 b{base->x, base->y};
  switch (q.kind) {
    case LispInputKind::Point:
    case LispInputKind::Distance:
    case LispInputKind::Angle: return {{b, c}};
    case LispInputKind::Corner:
      return {{b, {c.x, b.y}}, {{c.x, b.y}, c}, {c, {b.x, c.y}}, {{b.x, c.y}, b}};
    default: return {};
  }
}

std::optional<engine::Prompt> LispHost::waiting_prompt(Session& session) {
  if (!is_waiting(session)) return std::nullopt;
  const engine::LispRun& r = *session.lisp_run;
  // Paused in a command, the command asks with its own prompt.
  if (!r.waits_for_request()) return std::nullopt;
  return build_lisp_input_prompt(*r.request);
}

std::shared_ptr<engine::LispRun> LispHost::take_paused(Session& session) {
  std::shared_ptr<engine::LispRun> r = take_waiting(session, [](const engine::LispRun& w) { return w.waits_for(engine::LispWait::Command); });
  if (r) r->stop_waiting();
  return r;
}

bool LispHost::resume_after_pause(Session& session, std::shared_ptr<engine::LispRun> r,
                                  const std::function<engine::Outcome()>& give) {
  const bool command = session.running.has_value();
  // Whether the command takes the input or refuses it, the routine goes on after it.
  // A command that the input ends leaves its undo step to the routine's own.
  if (command) {
    session.lisp_running = true;
    engine::Outcome out = give();
    session.lisp_running = false;
    if (!out) engine::session_echo(session, out.error().text());
  }
  lisp_resume(r->run, LispValue());
  session.lisp_run = std::move(r);
  drive_lisp_run(session);
  return command;
}

bool LispHost::answer(Session& session, const std::function<LispInputOutcome(const LispInputRequest&)>& make) {
  std::shared_ptr<engine::LispRun> r = take_waiting(session, [](const engine::LispRun& w) { return w.waits_for_request(); });
  if (!r) return true;
  LispInputOutcome a = make(*r->request);
  if (auto* v = std::get_if<LispValue>(&a)) {
    if (r->request->kind != LispInputKind::Real && r->request->kind != LispInputKind::Int)
      if (auto p = lisp_value_to_point(*v); p && r->request->kind != LispInputKind::Entsel)
        session.last_point = {p->x, p->y, p->z};
    r->stop_waiting();
    lisp_resume(r->run, std::move(*v));
    session.lisp_run = std::move(r);
    drive_lisp_run(session);
    return true;
  }
  if (auto* m = std::get_if<LispAnswerMessage>(&a)) {
    engine::session_echo(session, m->text);
  } else {
    const LispPoint& p = std::get<FirstPoint>(a).point;
    LispInputRequest asked = std::move(*r->request);
    asked.first = p;
    r->wait_for_request(std::move(asked));  // it now has a base point
    session.last_point = {p.x, p.y, p.z};
  }
  session.lisp_run = std::move(r);
  return true;
}

bool LispHost::fail_waiting(Session& session, std::string_view message) {
  // A run between its slices ends the same way as one waiting for the user.
  std::shared_ptr<engine::LispRun> r = take_yielded(session);
  if (!r) r = take_waiting(session, [](const engine::LispRun&) { return true; });
  if (!r) return false;
  const bool elsewhere = r->doc_id != current_document_id(session);  // *ERROR* only in its own drawing
  end_run(session, std::move(r), std::string(message), elsewhere);
  return true;
}

bool LispHost::cancel_if_elsewhere(Session& session) {
  const std::uint64_t current = current_document_id(session);
  std::shared_ptr<engine::LispRun> r =
      take_waiting(session, [&](const engine::LispRun& w) { return !w.waits_for(engine::LispWait::Yielded) && w.doc_id != current; });
  if (!r) return false;
  // Another drawing became current while the run waited: the input is that drawing's, and
  // the run must not go on against it (nor its *ERROR*). Its drawing's queued LISP work
  // waits for that drawing.
  engine::hand_queue_to_current_document(session);
  end_run(session, std::move(r), "Function cancelled", true);
  return true;
}

bool LispHost::take_text(Session& session, std::string_view text) {
  if (!is_waiting(session) || session.lisp_yielded) return false;
  if (cancel_if_elsewhere(session)) return false;
  if (std::shared_ptr<engine::LispRun> r = take_paused(session)) {
    if (resume_after_pause(session, std::move(r), [&] { return engine::submit_text_input(session, text, false); }))
      return true;
    // No command was left to take it: the input goes to what the routine waits for now.
    return take_text(session, text);
  }
  return answer(session, [&](const LispInputRequest& req) {
    if (base::trim_unicode(text).empty() && req.kind != LispInputKind::String) return lisp_answer_enter(req);
    if (base::trim_unicode(text).empty() && !req.spaces) return LispInputOutcome(lisp_string_value(""));
    return lisp_answer_text(session, req, text);
  });
}

bool LispHost::lisp_request_input(Session& session, const engine::CommandInput& input) {
  if (!is_waiting(session)) return false;
  using CI = engine::CommandInput;
  // A run between its slices asks nothing: Esc stops it, other input is not its.
  if (session.lisp_yielded) return std::holds_alternative<CI::Cancel>(input.v) && cancel_yielded(session);
  if (cancel_if_elsewhere(session)) return false;
  if (std::holds_alternative<CI::Cancel>(input.v)) {
    std::shared_ptr<engine::LispRun> r = take_waiting(session, [](const engine::LispRun&) { return true; });
    if (!r) return false;
    // Esc at a pause ends the command the routine was driving, and the routine with it.
    if (r->waits_for(engine::LispWait::Command) && session.running)
      engine::cancel_command(session);
    else
      engine::session_echo(session, "*Cancel*");
    end_run(session, std::move(r), "Function cancelled", false);
    return true;
  }
  if (std::shared_ptr<engine::LispRun> r = take_paused(session)) {
    if (resume_after_pause(session, std::move(r), [&] { return engine::submit_input(session, input); }))
      return true;
    return lisp_request_input(session, input);
  }
  return answer(session, [&](const LispInputRequest& req) { return deliver_input_to_lisp_request(req, session, input); });
}

bool LispHost::assistant_run(Session& session) {
  if (!is_waiting(session)) return false;
  return session.lisp_run->assistant;
}

bool LispHost::is_waiting(Session& session) {
  if (!session.lisp_run) return false;
  // A run whose drawing is closed is dropped.
  const std::uint64_t id = session.lisp_run->doc_id;
  // A run that gave the frame back is ended by the per-frame step, which reports it.
  if (!session.lisp_run->waits_for(engine::LispWait::Yielded) &&
      std::none_of(session.documents.begin(), session.documents.end(),
                   [&](const engine::DocumentSlot& d) { return d.id == id; })) {
    session.lisp_run.reset();
    return false;
  }
  return true;
}

std::expected<void, CommandError> LispHost::eval_line(Session& session, std::string_view source, bool echo) {
  // An expression that cannot run is refused input, like a command's refusal: a script
  // being watched fails at its line.
  // LISP typed at a command's prompt answers it with its value.
  if (session.running && !echo) {
    auto r = eval_lisp_for_input(session, source);
    if (!r) {
      engine::echo_refused_input(session, r.error().text());
    } else if (r->value && session.running) {
      give_value_to_command(session, *r->value);
    }
    return {};
  }
  if (auto r = eval_lisp_line(session, source, true, false, {}); !r) engine::echo_refused_input(session, r.error().text());
  return {};
}

std::optional<std::expected<void, CommandError>> LispHost::run_command_function(Session& session,
                                                                               std::string_view name) {
  if (name.empty() || session.lisp_running || is_waiting(session)) return std::nullopt;
  std::optional<LispValue> fn = lookup_lisp_symbol(session, "C:" + std::string(name));
  if (!fn || (fn->tag() != LispTag::Usubr && fn->tag() != LispTag::Subr)) return std::nullopt;
  if (engine::assistant_file_flag())
    return std::unexpected(CommandError::not_available(base::ascii_to_lower(name), "Scrivel can't do that; ask the user."));
  // Started like any command: what runs ends first, Enter repeats it and the line shows it.
  if (session.running && session.pending_edit_text) {
    engine::end_transparent_over_editor(session);
    if (auto committed = engine::commit_edited_text(session); !committed) return std::unexpected(committed.error());
  }
  if (session.running) engine::cancel_command(session);
  session.repeat_command = base::ascii_to_lower(name);
  engine::session_echo(session, "Command: " + base::ascii_to_upper(name));
  if (auto r = start_lisp_run(session, lisp_new_apply_run(std::move(*fn), {}), false, false, true, {},
                              base::ascii_to_upper(name), session.lisp_step_limit);
      !r)
    return std::unexpected(r.error());
  return std::expected<void, CommandError>{};
}

std::expected<void, CommandError> LispHost::run_queued_text(Session& session, std::string_view source) {
  if (auto r = eval_lisp_with_inputs(session, source, {}); !r) return std::unexpected(r.error());
  return {};
}

void LispHost::call_startup(Session& session) {
  std::optional<LispValue> fn = lookup_lisp_symbol(session, "S::STARTUP");
  if (!fn || (fn->tag() != LispTag::Usubr && fn->tag() != LispTag::Subr)) return;
  // Its errors are the run's own: echoed by the run, nothing more.
  (void)eval_lisp_with_inputs(session, "(S::STARTUP)", {});
}

bool LispHost::cancel_yielded(Session& session) {
  std::shared_ptr<engine::LispRun> r = take_yielded(session);
  if (!r) return false;
  engine::session_echo(session, "*Cancel*");
  end_run(session, std::move(r), "Function cancelled", false);
  return true;
}

void LispHost::startup_step(Session& session) {
  const engine::DocumentSlot* doc = session.current_document();
  if (!session.lisp_startup_folder || session.lisp_running || is_waiting(session) || !session.pending_inputs.empty() ||
      !doc)
    return;
  const std::uint64_t id = doc->id;
  // What was set aside for this drawing comes back first, in its order; what was set
  // aside for drawings closed since is dropped.
  std::vector<engine::PendingInput> others;
  bool appended = false;
  for (engine::PendingInput& p : session.deferred_inputs) {
    if (p.document_id == id) {
      session.pending_inputs.push_back(std::move(p));
      appended = true;
    } else if (std::any_of(session.documents.begin(), session.documents.end(),
                           [&](const engine::DocumentSlot& d) { return d.id == p.document_id; })) {
      others.push_back(std::move(p));
    }
  }
  session.deferred_inputs = std::move(others);
  if (appended) {
    engine::run_pending_inputs(session);
    return;
  }
  auto& started = session.lisp_started_documents;
  if (std::find(started.begin(), started.end(), id) != started.end()) return;
  started.push_back(id);
  for (const char* file : {"acad.lsp", "acaddoc.lsp"}) {
    const bool session_file = std::string_view(file) == "acad.lsp";
    if (session_file && session.acad_lsp_loaded && !session.settings.acadlspasdoc) continue;
    const std::filesystem::path path = *session.lisp_startup_folder / file;
    auto read = engine::read_own_code_file(path, engine::kTextFileLimit);
    if (!read) {
      // Code someone else could have written would run as this user: it is passed over,
      // and said so, rather than run or dropped without a word.
      const std::string message = fmt::format("{} was not loaded: {}", path.string(), read.error());
      engine::log_record(engine::LogLevel::Warning, "vantel_engine::lisp::startup", message);
      engine::session_echo(session, message);
      continue;
    }
    if (!*read) continue;  // a missing start-up file is no fault
    std::optional<std::string> text = base::utf8_lossy(**read);
    if (session_file) session.acad_lsp_loaded = true;
    keep_text(session, file, *text);
    engine::queue_pending_input(session, engine::PendingInput::LispText{file, std::move(*text)});
  }
  engine::queue_pending_input(session, engine::PendingInput::Startup{});
  engine::run_pending_inputs(session);
}

void LispHost::frame_step(Session& session) {
  try {
    if (std::shared_ptr<engine::LispRun> r = take_yielded(session)) {
      const engine::DocumentSlot* doc = session.current_document();
      if (!doc || doc->id != r->doc_id) {
        // Its drawing is no longer current: the run must not go on against another one.
        // The LISP work queued for its drawing waits for that drawing.
        engine::defer_other_document_inputs(session);
        engine::session_echo(session, "*Cancel*");
        end_run(session, std::move(r), "Function cancelled", true);  // its *ERROR* would act on the wrong drawing
        engine::drop_queued_script_inputs(session, "Function cancelled", false);
      } else {
        session.lisp_run = std::move(r);
        drive_lisp_run(session);
      }
    }
    if (!session.lisp_yielded) startup_step(session);
    engine::run_pending_inputs(session);
  } catch (const std::exception& e) {
    recover_frame_step(session, e.what());
  } catch (...) {
    recover_frame_step(session, "panic");
  }
}

void LispHost::recover_frame_step(Session& session, std::string_view what) {
  const std::string text = "internal error: " + std::string(what);
  if (std::shared_ptr<engine::LispRun> r = take_yielded(session)) {
    end_run(session, std::move(r), text, true);
  } else if (session.lisp_running) {
    // The run ended inside the fault: what a routine set aside still comes back.
    cancel_command_routine_left(session);
    session.lisp_running = false;
    session.lisp_yielded = false;
    LispRunReport failed;
    failed.error = text;
    end_routine_run(session, failed.error);
    engine::session_echo(session, "; error: " + text);
    complete_pending_lisp_call(session, failed);
  } else {
    engine::session_echo(session, "; error: " + text);
  }
  engine::drop_queued_script_inputs(session, text, false);
}

std::vector<engine::CommandSpec> lisp_command_specs() {
  std::vector<engine::CommandSpec> out;
  out.push_back(engine::CommandSpec{
      .id = "appload",
      .title = "Load Application...",
      .menu_path = {"Tools", "Load Application..."},
      .aliases = {"ap"},
      .argument_text =
          "{path: .lsp file} | {name, data: base64 | text} \u2192 {value?, commands: [commands the file defined], error?}",
      .factory = &new_appload_command,
      .precondition = &engine::require_document,
      .handler = &appload_api,
  });
  out.push_back(engine::CommandSpec{
      .id = "lisp",
      .title = "Evaluate LISP",
      .argument_text = "{code: LISP source, inputs?: [answers to get\u2026 calls: numbers, strings, [x,y] points]} "
                       "\u2192 {value (printed as prin1), output: lines printed, error?}",
      .precondition = &engine::require_document,
      .handler = &lisp_api,
  });
  for (engine::CommandSpec& c : routine_command_specs()) out.push_back(std::move(c));
  return out;
}

}  // namespace quodra::lisp
