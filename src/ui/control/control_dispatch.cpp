/*
 * Takes a control request from its permission checks to its outcome. run_control_request notes
 * whether the session is busy, refuses what the caller may not do now, and otherwise lets
 * `dispatch` pick the handler by method name. The outcome is an answer, a screenshot order or a
 * `finish` function to run once the session is idle; answers get the session's state added on the
 * way out. A request that has to wait sits in `app.waiting_control_request`, and
 * finish_waiting_control_request must be called again until it is sent.
 */
#include "ui/control/control_dispatch.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/session/operations.h"
#include "ui/control/command_requests.h"
#include "ui/control/control_answers.h"
#include "ui/control/control_params.h"
#include "ui/control/interface_report.h"
#include "ui/control/listings.h"
#include "ui/control/render_request.h"
#include "ui/control/synthetic_input.h"
#include "ui/shell/app_state.h"
#include "ui/shell/failure.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/ui_commands.h"
#include "ui/shell/window_frame.h"

namespace quodra::ui {

// This table only feeds `control.methods`; it routes nothing. A new method needs a branch in
// `dispatch` as well as a row here, and a look at the lists in assistant_may_call,
// refused_while_assistant_works and control_request_mutates. The array size must grow with the
// rows, since a size that is too large would list empty methods.
const std::array<ControlMethod, 27> CONTROL_METHODS = {{
    {"cmdline.input", "{text}",
     "Type a line at the command line exactly like a user (commands, prompts, keywords; empty = Enter)."},
    {"cmdline.script", "{text}", "Run a multi-line script, like a .scr file."},
    {"cmdline.key", "{key: \"enter\"|\"escape\"}", "Press Enter or Escape at the command line."},
    {"cmdline.state", "", "Current prompt, keywords, accepted input kinds and history tail."},
    {"engine.execute", "{command, params}", "Run any command with JSON parameters. Never opens a dialog."},
    {"engine.commands", "", "Every command: id, label, menu path, shortcut, aliases, params doc, enabled."},
    {"drawing.inspect", "{entities?, limit?}", "Drawing summary and entities with handles and geometry."},
    {"ui.inspect", "", "UI state, canvas rect, view, cursor and snap, performance, keyboard focus."},
    {"ui.elements", "{label?, role?, focused?}",
     "Observed visible controls with their Dear ImGui id, rectangle, state and focus."},
    {"ui.menu.list", "", "The menu tree."},
    {"ui.menu.invoke", "{command}", "Invoke a menu item like a click (interactive)."},
    {"ui.pointer", "{x, y, space?, button?, action?, shift?}",
     "Click or move in the drawing area (world coordinates by default). Right button = Enter."},
    {"ui.click", "{x, y, button?, shift?, ctrl?}", "Real Dear ImGui click in screen points."},
    {"ui.move", "{x, y}", "Real Dear ImGui pointer move in screen points."},
    {"ui.drag", "{x, y, to: [x, y], button?}", "Real press, move and release."},
    {"ui.key", "{key, cmd?, shift?, alt?}", "Synthetic key press."},
    {"ui.text", "{text}", "Synthetic text input."},
    {"ui.set", "UiState fields", "Change UI state: palettes, toolbars, command line, theme\u2026"},
    {"ui.resize", "{width, height}", "Resize the window (points; kept between the smallest window and 16 384 a side)."},
    {"ui.focus", "", "Activate the native window."},
    {"ui.screenshot", "{path?}", "PNG of the window (needs a presented frame)."},
    {"ui.render", "{path?, width?, height?, fit?}", "Headless render of the drawing; replies pngBase64."},
    {"app.open", "{path}", "Open a drawing."},
    {"app.save", "{path?}", "Save the drawing (Save As with a path)."},
    {"app.quit", "", "Quit without the unsaved-changes prompt."},
    {"control.methods", "", "This list."},
    {"ping", "", "Replies \"pong\"."},
}};

namespace {

using Json = nlohmann::json;

constexpr float kMaxWindowSide = 16384;

bool is_escape_name(const Json& params) {
  std::optional<std::string> key = param_str(params, "key");
  return key && (base::ascii_iequal(*key, "esc") || base::ascii_iequal(*key, "escape"));
}

// An allow list: a method not named here is refused to the assistant, including the alias
// `command` that `dispatch` takes for `engine.execute`. Of the keys it may press only Escape, so
// it can cancel a command but not confirm one this way.
bool assistant_may_call(std::string_view method, const Json& params) {
  for (std::string_view m :
       {"ui.render", "cmdline.input", "cmdline.script", "engine.execute", "engine.commands", "drawing.inspect"})
    if (method == m) return true;
  return method == "cmdline.key" && is_escape_name(params);
}

// When both names are given, `command` wins over `id`.
std::optional<std::string> command_id_param(const Json& params) {
  if (auto c = param_str(params, "command")) return c;
  return param_str(params, "id");
}

// While the assistant works on the drawing, the user's own clients may not type or
// click into it; interface commands still run.
bool refused_while_assistant_works(std::string_view method, const Json& params) {
  // The key method is refused whole, so Escape from a user's client is held off too.
  if (method == "ui.pointer" || method == "cmdline.key" || method == "cmdline.input" || method == "cmdline.script")
    return true;
  if (method != "ui.menu.invoke") return false;
  std::optional<std::string> id = command_id_param(params);
  // A menu request that names no command is refused as well, because it cannot be shown to be an
  // interface command.
  return !(id && is_ui_command_id(*id));
}

ReplyNow answer_of(std::expected<base::JsonValue, std::string> r) {
  return ReplyNow{r ? control_reply_ok(std::move(*r)) : control_error_reply(r.error())};
}

// The fault switch of the test builds of the control channel: "request" fails inside the
// request, "ui" in the next interface build.
ControlOutcome test_fault(AppState& app, const Json& params) {
  std::string where = param_str(params, "where").value_or("ui");
  // Nothing in this file catches the exception, so it leaves through run_control_request to the
  // caller.
  if (where == "request") throw Fault("injected fault inside a control request");
  if (where != "ui") return ReplyNow{control_error_reply("`where` must be \"ui\" or \"request\"")};
  // Only arms the fault. The repaint request makes sure that an interface build follows, even when
  // nothing else would cause one.
  app.fault_armed_for_ui = true;
  request_repaint(app);
  return ReplyNow{control_reply_ok(Json("armed"))};
}

ControlOutcome ui_set(AppState& app, const Json& params) {
  if (!app.services.ui_state_json || !app.services.apply_ui_state)
    return ReplyNow{control_error_reply("the interface settings are not available")};
  Json state = app.services.ui_state_json(app).get();
  if (!state.is_object()) state = Json::object();
  // The given fields are laid over the current state, so fields left out keep their values. The
  // merge is one level deep: a nested object in the parameters replaces the old one whole.
  if (params.is_object())
    for (auto it = params.begin(); it != params.end(); ++it) state[it.key()] = it.value();
  if (auto applied = app.services.apply_ui_state(app, state); !applied)
    return ReplyNow{control_error_reply(applied.error())};
  // The state is read again after it was applied, so the answer shows what the interface holds now
  // and not merely what was asked for.
  return ReplyNow{control_reply_ok(app.services.ui_state_json(app))};
}

ControlOutcome ui_resize(AppState& app, const Json& params) {
  std::optional<double> w = param_f64(params, "width"), h = param_f64(params, "height");
  if (!w || !h) return ReplyNow{control_error_reply("missing width/height")};
  // A width of 20000 becomes 16384, and one below the minimum is raised to it. NaN needs its own
  // test because it compares false with both bounds and std::clamp would return it unchanged.
  auto clamp = [](double v, float low) { return std::isnan(v) ? low : float(std::clamp<double>(v, low, kMaxWindowSide)); };
  if (app.window.set_inner_size) app.window.set_inner_size(clamp(*w, kMinWindowWidth), clamp(*h, kMinWindowHeight));
  return ReplyNow{control_reply_ok(Json(nullptr))};
}

// Compares the method name branch by branch and returns from the first match. `busy_at_start` is
// handed on to the handlers that can leave input queued, since they must choose between answering
// now and waiting.
ControlOutcome dispatch(AppState& app, const UiRequest& request, bool busy_at_start) {
  const std::string_view method = request.method;
  const Json& params = request.params.get();
  const bool assistant = request.from_assistant;
  if (method == "ping") return ReplyNow{control_reply_ok(Json("pong"))};
  if (method == "control.methods") {
    Json rows = Json::array();
    for (const ControlMethod& m : CONTROL_METHODS)
      rows.push_back(Json{{"method", m.method}, {"params", m.params}, {"description", m.description}});
    return ReplyNow{control_reply_ok(std::move(rows))};
  }
  if (method == "cmdline.input") return cmdline_input(app, params, assistant, busy_at_start);
  if (method == "cmdline.key") return cmdline_key(app, params, assistant, busy_at_start);
  if (method == "cmdline.script") return cmdline_script(app, params, assistant, busy_at_start);
  if (method == "cmdline.state") return ReplyNow{control_reply_ok(cmdline_state_json(app))};
  if (method == "engine.execute" || method == "command") return engine_execute(app, params, assistant, busy_at_start);
  if (method == "ui.menu.invoke") return menu_invoke(app, params, assistant, busy_at_start);
  if (method == "engine.commands") return ReplyNow{control_reply_ok(command_list_json(app, assistant))};
  if (method == "ui.elements") return ReplyNow{control_reply_ok(elements_json(app, params))};
  if (method == "ui.menu.list") return ReplyNow{control_reply_ok(menu_list_json(app))};
  if (method == "drawing.inspect" || method == "document.inspect") {
    // Both names run the same handler directly with the caller's parameters, and a failure comes
    // back as its text.
    engine::HandlerResult r = engine::run_command_handler(app.session, "drawing.inspect", params, engine::find_command);
    if (!r) return ReplyNow{control_error_reply(r.error().text())};
    return ReplyNow{control_reply_ok(std::move(*r))};
  }
  if (method == "ui.inspect") return ReplyNow{control_reply_ok(ui_inspect_report(app))};
  if (method == "ui.pointer") return ui_pointer(app, params, assistant, busy_at_start);
  // queue_synthetic_input supplies the complete answer, so it is not wrapped in control_reply_ok
  // like the results around it.
  if (method == "ui.click" || method == "ui.move" || method == "ui.drag" || method == "ui.key" || method == "ui.text")
    return ReplyNow{queue_synthetic_input(app, method, params)};
  if (method == "ui.render") return answer_of(render_request(app, params, assistant));
  if (method == "ui.screenshot") return TakeScreenshot{param_str(params, "path")};
  if (method == "ui.set") return ui_set(app, params);
  if (method == "ui.resize") return ui_resize(app, params);
  if (method == "ui.focus") {
    if (app.window.focus_window) app.window.focus_window();
    return ReplyNow{control_reply_ok(Json(nullptr))};
  }
  if (method == "app.quit") {
    // Both flags are set before the window is asked to close, so that whatever the close sets off
    // already finds the quit confirmed.
    app.close_now = app.close_confirmed = true;
    if (app.window.close_window) app.window.close_window();
    return ReplyNow{control_reply_ok(Json(nullptr))};
  }
  if (method == "app.open") {
    std::optional<std::string> path = param_str(params, "path");
    if (!path) return ReplyNow{control_error_reply("missing path")};
    return answer_of(run_command_from_ui(app, "open", Json{{"path", *path}}));
  }
  if (method == "app.save") {
    // With a path the drawing is saved under that name, without one under its current name.
    // Missing parameters become an empty object below, so the command receives an object rather
    // than null.
    const char* id = param_str(params, "path") ? "saveas" : "qsave";
    return answer_of(run_command_from_ui(app, id, params.is_null() ? Json::object() : params));
  }
  // Without the switch this falls through to the unknown-method error, so the name gives no hint
  // that it exists.
  if (method == "test.fault" && app.test_faults_enabled && !assistant) return test_fault(app, params);
  return ReplyNow{control_error_reply(
      fmt::format("unknown method `{}`; `control.methods` lists them (docs/control-protocol.md)", method))};
}

}  // namespace

// Queued input, a LISP run and a background call each count as busy. An interactive command
// waiting at its prompt does not, otherwise no request could answer that prompt.
bool control_session_busy(const engine::Session& session) {
  return !session.pending_inputs.empty() || session.lisp_running || session.background_call.has_value();
}

ControlOutcome run_control_request(AppState& app, const UiRequest& request) {
  const Json& params = request.params.get();
  // The scope lasts until this function returns. A user's request also runs as the assistant's
  // when the file flag is set, which is why that flag lifts the refusal during an assistant turn
  // below.
  engine::AssistantScope scope(request.from_assistant || engine::assistant_file_flag());
  // Must be read before `dispatch`, because the request may itself queue input and would then look
  // as if it had found the session busy.
  const bool busy_at_start = control_session_busy(app.session);
  ControlOutcome outcome;
  if (request.from_assistant && !assistant_may_call(request.method, params))
    outcome = ReplyNow{control_error_reply(kAssistantRefusal)};
  else if (!request.from_assistant && app.assistant_turn && !engine::assistant_file_flag() &&
           refused_while_assistant_works(request.method, params))
    outcome = ReplyNow{control_error_reply(kAssistantWorking)};
  else
    outcome = dispatch(app, request, busy_at_start);
  // The state is added after the handler has run, so it shows the request's effect; refusals get
  // it too. A screenshot order is neither of these two kinds and passes through unchanged.
  if (auto* now = std::get_if<ReplyNow>(&outcome)) {
    now->answer = with_session_state(std::move(now->answer), app.session);
  } else if (auto* later = std::get_if<ReplyWhenIdle>(&outcome)) {
    // The wrapper takes over the original function and adds the state only when it is called, so a
    // deferred answer describes the session after the waiting work and not at the time of the
    // request.
    later->finish = [finish = std::move(later->finish)](AppState& a) {
      return with_session_state(finish(a), a.session);
    };
  }
  return outcome;
}

bool control_request_mutates(std::string_view method, const base::JsonValue& params) {
  const Json& p = params.get();
  for (std::string_view m : {"command", "app.open", "app.save", "cmdline.input", "cmdline.script", "engine.execute",
                             "ui.menu.invoke"})
    if (method == m) return true;
  // A missing action compares unequal to "move", so a pointer request without one counts as a
  // change.
  if (method == "ui.pointer") return param_str(p, "action") != "move";
  // Any key but Escape acts as Enter and may complete a command, so a missing or unknown key name
  // counts as a change too.
  if (method == "cmdline.key") return !is_escape_name(p);
  return false;
}

void finish_waiting_control_request(AppState& app) {
  if (!app.waiting_control_request) return;
  // The request is taken out of `app` before anything runs, so the slot is already free while
  // `finish` and `send` do their work.
  WaitingControlRequest waiting = std::move(*app.waiting_control_request);
  app.waiting_control_request.reset();
  // A reply that is already prepared goes out even while the session is busy. Otherwise the
  // request returns to its slot and waits for a later call.
  if (control_session_busy(app.session) && !waiting.finished) {
    app.waiting_control_request = std::move(waiting);
    return;
  }
  // `finish` is called only when no prepared reply exists, and only once the session is idle.
  base::JsonValue reply = waiting.finished ? std::move(*waiting.finished) : waiting.finish(app);
  waiting.reply.send(std::move(reply));
}

}  // namespace quodra::ui
