/*
 * Carries out control requests that type into the command line, press a key, run a script, execute
 * a command or invoke a menu item, and builds their JSON replies. Each handler acts on the session
 * at once and records what happened in a PendingControlReply. That record is either turned into a
 * reply immediately or kept until the session is idle, and both ways end in finish_control_reply.
 * Handlers that report output note the history length before acting, so the reply can carry just
 * the lines added since.
 */
#include "ui/control/command_requests.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/files/guarded_files.h"
#include "engine/session/operations.h"
#include "engine/session/run_for_call.h"
#include "mcp/headless_session.h"
#include "ui/control/control_answers.h"
#include "ui/control/control_params.h"
#include "ui/menus/menu_bar.h"
#include "ui/shell/app_state.h"
#include "ui/shell/keys.h"
#include "ui/shell/raw_input.h"
#include "ui/shell/run_commands.h"
#include "ui/textedit/sheet_text.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

Json output_since(const AppState& app, std::size_t start) {
  const std::vector<std::string>& h = app.session.history;
  Json out = Json::array();
  // The history may have become shorter than the noted start; clamping then gives an empty array.
  for (std::size_t i = std::min(start, h.size()); i < h.size(); ++i) out.push_back(h[i]);
  return out;
}

// The order of arguments is the priority: callers pass the request's own error first, so it hides
// one that came later.
std::optional<std::string> first_of(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return a ? a : b;
}

std::optional<std::string> error_of(std::expected<void, std::string> r) {
  if (r) return std::nullopt;
  return std::move(r.error());
}

// What the frame lets see the keyboard's Escape before the command line (a notice, a
// switch's pending question) sees this one too; true when one of them took it.
bool escape_taken_before_command_line(AppState& app) {
  if (!app.services.notice_keys) return false;
  std::vector<RawEvent> keys{KeyEvent{kKeyEscape, 0, KeyRole::Escape, true, false, {}}};
  app.services.notice_keys(app, keys);
  // The handler takes an event by removing it from the vector, so an empty vector means Escape was
  // used up.
  return keys.empty();
}

}  // namespace

base::JsonValue cmdline_state_json(AppState& app) {
  engine::AssistantScope full(false);  // the headless form leaves the history out for the assistant
  Json o = mcp::cmdline_state_json(app.session);
  // The three hooks are optional. Without them the buffer is reported as empty and both flags as
  // false.
  o["buffer"] = app.control.cmdline_buffer ? app.control.cmdline_buffer() : std::string();
  o["historyExpanded"] = app.control.history_expanded && app.control.history_expanded();
  o["historyAtEnd"] = app.control.history_at_end && app.control.history_at_end();
  return o;
}

// For the assistant the typed buffer and the whole history are removed. An input reply adds its
// own new history lines back under "output".
base::JsonValue cmdline_state_brief(AppState& app, bool from_assistant) {
  base::JsonValue state = cmdline_state_json(app);
  if (from_assistant) {
    state.get().erase("buffer");
    state.get().erase("history");
  }
  return state;
}

// Runs either right after the request, with no late error, or once the session is idle, with the
// first error the session holds by then. The kind of request decides whether an error replaces the
// reply or travels inside it.
base::JsonValue finish_control_reply(AppState& app, const PendingControlReply& pending,
                                     const std::optional<std::string>& late_error) {
  const bool assistant = pending.from_assistant;
  return std::visit(
      [&](const auto& r) -> base::JsonValue {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, PendingControlReply::Execute>) {
          // The sources are tried in a fixed order: the command's own error, then the result of
          // LISP work that outlasted the call, then a late error, and last the value the command
          // returned. A finished LISP result therefore takes precedence over a late error.
          if (!r.result) return control_error_reply(r.result.error());
          // LISP work that went on over frames: its own result, now that it has ended.
          if (r.lisp_call)
            if (auto done = engine::take_lisp_call_result(app.session, *r.lisp_call)) {
              // The finished work holds either an error text or a JSON value.
              if (auto* text = std::get_if<std::string>(&*done)) return control_error_reply(*text);
              return control_reply_ok(std::move(std::get<base::JsonValue>(*done)));
            }
          if (late_error) return control_error_reply(*late_error);
          return control_reply_ok(*r.result);
        } else if constexpr (std::is_same_v<T, PendingControlReply::Input>) {
          // An input error normally goes into a successful reply beside the state and output, so
          // the caller still sees where the prompt stands. Only refusals aimed at the assistant
          // turn the whole reply into an error.
          std::optional<std::string> error = first_of(r.error, late_error);
          if (assistant && error &&
              (error->find(kAssistantRefusal) != std::string::npos ||
               error->find(engine::kAssistantFileRefusal) != std::string::npos))
            return control_error_reply(*error);
          base::JsonValue state = cmdline_state_brief(app, assistant);
          state.get()["output"] = output_since(app, r.history_start);
          if (error) state.get()["error"] = *error;
          return control_reply_ok(std::move(state));
        } else if constexpr (std::is_same_v<T, PendingControlReply::Script>) {
          // Unlike single input, a failed script answers with the error alone, without output or
          // state.
          if (std::optional<std::string> error = first_of(r.error, late_error)) return control_error_reply(*error);
          return control_reply_ok(Json{{"output", output_since(app, r.history_start)},
                                       {"state", cmdline_state_json(app).get()}});
        } else if constexpr (std::is_same_v<T, PendingControlReply::Pointer>) {
          if (std::optional<std::string> error = first_of(r.error, late_error)) return control_error_reply(*error);
          return control_reply_ok(Json{{"world", vec2_to_json_array(r.x, r.y)},
                                       {"state", cmdline_state_brief(app, assistant).get()}});
        } else {
          return control_reply_ok(cmdline_state_json(app));
        }
      },
      pending.kind);
}

ControlOutcome run_or_defer_input(AppState& app, PendingControlReply pending, bool busy_at_start) {
  // Waits only when this request made the session busy. If it was busy before, the reply goes out
  // now and does not wait for work the request did not start. The record is moved only on the
  // deferred path, so the line below can still use it.
  if (!busy_at_start && control_session_busy(app.session))
    return ReplyWhenIdle{[pending = std::move(pending)](AppState& a) {
      return finish_control_reply(a, pending, a.session.first_error);
    }};
  return ReplyNow{finish_control_reply(app, pending, std::nullopt)};
}

ControlOutcome cmdline_input(AppState& app, const base::JsonValue& params, bool from_assistant, bool busy_at_start) {
  // Taken before the line is submitted, so that whatever the submission adds to the history counts
  // as output.
  const std::size_t start = app.session.history.size();
  // Input the line had refused, though only echoed, fails it as a refused line does.
  engine::ScriptWatch watch(app.session, false);
  std::optional<std::string> error =
      error_of(submit_command_line(app, param_str(params.get(), "text").value_or(std::string())));
  // The refusal is taken from the watch in any case, but it does not replace an error the
  // submission itself returned.
  if (std::optional<engine::ScriptRefusal> refused = watch.take_refusal(); refused && !error)
    error = engine::script_refusal_text(*refused);
  return run_or_defer_input(app, {PendingControlReply::Input{error, start}, from_assistant}, busy_at_start);
}

ControlOutcome cmdline_key(AppState& app, const base::JsonValue& params, bool from_assistant, bool busy_at_start) {
  const std::size_t start = app.session.history.size();
  // A missing key means Enter, and so does any name other than "esc" or "escape", in either case
  // of letters.
  const std::string key = base::ascii_to_lower(param_str(params.get(), "key").value_or("enter"));
  std::optional<std::string> error;
  // Escape goes to one taker at a time: held input, then notices, then the interface, and the
  // session only when none of these used it. This branch sets no error.
  if (key == "esc" || key == "escape") {
    // As the keyboard's Esc: while input waits, what was typed goes with the command.
    if (input_waiting(app)) drop_held_input(app);
    else if (!escape_taken_before_command_line(app) && !escape_in_ui(app)) engine::handle_escape(app.session);
  } else if (engine::Outcome r = engine::submit_input(app.session, engine::CommandInput::enter()); !r) {
    error = r.error().text();
    engine::session_echo(app.session, *error);
  }
  return run_or_defer_input(app, {PendingControlReply::Input{error, start}, from_assistant}, busy_at_start);
}

ControlOutcome cmdline_script(AppState& app, const base::JsonValue& params, bool from_assistant, bool busy_at_start) {
  const std::size_t start = app.session.history.size();
  std::optional<std::string> error;
  // A missing text runs as an empty script.
  if (engine::Outcome r = engine::run_script_for_call(app.session, param_str(params.get(), "text").value_or(std::string()));
      !r)
    error = r.error().text();
  return run_or_defer_input(app, {PendingControlReply::Script{error, start}, from_assistant}, busy_at_start);
}

ControlOutcome engine_execute(AppState& app, const base::JsonValue& params, bool from_assistant, bool busy_at_start) {
  const Json& p = params.get();
  // "command" is preferred and "id" is read only when it is absent.
  std::optional<std::string> id = param_str(p, "command");
  if (!id) id = param_str(p, "id");
  if (!id) return ReplyNow{control_error_reply("missing `command`")};
  const Json* args = param_member(p, "params");
  // The watch has to exist before the command runs and is finished after it, so that it spans the
  // whole call.
  engine::CallWatch watch(app.session);
  // A call whose LISP work goes on in later frames answers null and leaves the id of the
  // call that work finishes in the session.
  app.session.pending_call_result.reset();
  auto result = run_command_from_ui(app, *id, args ? *args : Json::object());
  // Reading the id also clears it, so that it stays with this call and is not left in the session.
  std::optional<std::uint64_t> lisp_call = std::exchange(app.session.pending_call_result, std::nullopt);
  // A refusal seen during the call turns an apparent success into an error. A result that already
  // failed keeps its own message.
  if (std::optional<std::string> refused = watch.finish(!result); refused && result) result = std::unexpected(*refused);
  return run_or_defer_input(app, {PendingControlReply::Execute{std::move(result), lisp_call}, from_assistant},
                            busy_at_start);
}

ControlOutcome menu_invoke(AppState& app, const base::JsonValue& params, bool from_assistant, bool busy_at_start) {
  std::optional<std::string> id = param_str(params.get(), "command");
  if (!id) id = param_str(params.get(), "id");
  if (!id) return ReplyNow{control_error_reply("missing `command`")};
  // Nothing is collected from the run, so the reply is just the command line's state afterwards.
  ui_run_command_id(app, *id);
  return run_or_defer_input(app, {PendingControlReply::MenuInvoke{}, from_assistant}, busy_at_start);
}

}  // namespace quodra::ui
