/*
 * Routes a command, given as an id with JSON parameters, a bare id or a typed line, to the
 * interface or to the engine session. The usual order is a check for a working assistant turn,
 * then handle_ui_command, then the engine; an answer of Done or Failed from the interface ends the
 * route there. Nested commands skip the interface and go to the engine. Errors are echoed to the
 * session, shown as a status notice or handed back, depending on the entry point, and the text of
 * a failed save may also be kept in AppState.
 */
#include "ui/shell/run_commands.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_parse.h"
#include "base/json_text.h"
#include "base/utf8.h"
#include "engine/files/typed_save_path.h"
#include "engine/sample/bracket_sample.h"
#include "engine/session/operations.h"
#include "ui/look/interface_helpers.h"
#include "ui/shell/app_state.h"
#include "ui/shell/ui_commands.h"
#include "ui/shell/window_frame.h"
#include "ui/shell/workspace_switches.h"

namespace quodra::ui {

// The turn's own tool calls run inside the assistant's scope and are not refused.
bool assistant_working(const AppState& app) {
  return app.assistant_turn && !nested_command_flag() && !engine::assistant_file_flag();
}

namespace {

// Echoes text one line at a time, so "a\r\nb" gives "a" and "b". Empty text still echoes one empty
// line, and a final newline adds an empty line after the last one.
void push_lines(engine::Session& s, std::string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    engine::session_echo(s, line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

// Stops the assistant's turn (its drawing is about to close or lose the focus).
void stop_assistant_turn(AppState& app) {
  // Only raises a flag: the turn object stays in place, so assistant_working gives the same answer
  // right after this call.
  if (app.assistant_turn) app.assistant_turn->stop_requested = true;
}

// Yields an index that is safe to use on the documents list, or nothing. With 3 documents, 2
// passes and 3 does not. The JSON value must be stored as unsigned, so one built in C++ from a
// signed int is turned down even when it is positive.
std::optional<std::size_t> index_argument(const AppState& app, const nlohmann::json& params) {
  if (!params.is_object() || !params.contains("index") || !params["index"].is_number_unsigned()) return std::nullopt;
  std::size_t i = params["index"].get<std::size_t>();
  return i < app.session.documents.size() ? std::optional(i) : std::nullopt;
}

// The index is not checked here, so callers must pass one below the document count. The match is
// by document id, because positions in the list can shift while a turn runs.
bool turn_document_at(const AppState& app, std::size_t index) {
  return app.assistant_turn && app.session.documents[index].id == app.assistant_turn->document_id;
}

void toggle(AppState& app, bool& flag) {
  flag = !flag;
  request_repaint(app);
}

// An interface switch: set by a boolean "on" in the parameters, else flipped.
void switch_by_params(AppState& app, bool& flag, const base::JsonValue& params) {
  apply_on_param(flag, params.get());
  request_repaint(app);
}

}  // namespace

// Compares the whole trimmed word without regard to case: " QSAVE " matches, "saveall" does not.
bool is_save_command(std::string_view id) {
  std::string_view t = base::trim_unicode(id);
  for (std::string_view s : {"qsave", "save", "saveas", "ui.saveas"})
    if (base::ascii_iequal(t, s)) return true;
  return false;
}

// An installed open_path service takes over completely. Without one, run_command_from_ui has
// already echoed a failure to the session, and the status notice is added to that.
void open_file_from_ui(AppState& app, const std::string& path) {
  if (app.services.open_path) return app.services.open_path(app, path);
  auto r = run_command_from_ui(app, "open", nlohmann::json{{"path", path}});
  if (!r) set_status_message(app, r.error());
}

// Tells a call that expects the interface to ask the user from one that carries its own data.
// "open" with null parameters is interactive, "open" with an empty object is not; "ui.saveas"
// stays interactive with an empty object but not once "path" is present.
bool interactive_call(std::string_view id, const base::JsonValue& params) {
  const nlohmann::json& p = params.get();
  if (p.is_null()) return true;
  return id.starts_with("ui.") && !(p.is_object() && (p.contains("path") || p.contains("data")));
}

void save_as_typed_name(AppState& app, const std::string& typed) {
  const std::string path = engine::typed_drawing_save_path(typed);
  if (app.services.save_as_path) return app.services.save_as_path(app, path);
  (void)run_command_from_ui(app, "saveas", nlohmann::json{{"path", path}});
}

// Text from an earlier failure survives the "still running" refusal. That message is matched word
// for word, so its wording here must stay the same as where it is produced.
void remember_save_failure(AppState& app, std::string_view id, std::string_view message) {
  if (is_save_command(id) && message != "A save is still running.") app.save_failure_text = std::string(message);
}

void set_status_message(AppState& app, std::string text) {
  post_notice(app.status_notice, text);
}

// Returns a pointer into the notice itself, not a copy, so it must not be kept past the next
// change of the notice.
const std::string* shown_status_message(const AppState& app, double now_ms) {
  return notice_visible(app.status_notice, now_ms) ? &*app.status_notice.text : nullptr;
}

// The echo has to come first, since the text is moved away by the second call.
void report_message(AppState& app, std::string text) {
  engine::session_echo(app.session, text);
  set_status_message(app, std::move(text));
}

// Callers stop on Done or Failed and pass anything else on to the engine, so the result kind
// decides who runs the command.
UiCommandResult handle_ui_command(AppState& app, std::string_view id, const base::JsonValue& params) {
  using K = UiCommandResult::Kind;
  // The installed service is asked before the command table, so it can replace a built-in branch
  // below and also answer ids the table lacks.
  if (app.services.ui_command)
    if (UiCommandResult answer = app.services.ui_command(app, id, params); answer.kind != K::NotHandled) return answer;
  const UiCommand* entry = find_ui_command(id);
  // A branch below is reached only by ids that find_ui_command knows, apart from "scrivel", so a
  // new branch needs a table entry too.
  if (!entry && id != "scrivel") return {};
  InterfaceFlags& f = app.flags;
  if (id == "ui.noop") return {K::Done, {}};
  if (id == "ui.quit" || id == "ui.window.close") {
    app.close_requested = true;
    request_repaint(app);
    return {K::Done, {}};
  }
  if (id == "ui.sample") {
    auto drawing = std::make_shared<const doc::Drawing>(engine::build_bracket_sample());
    engine::add_document(app.session, std::move(drawing), "Bracket", std::nullopt);
    app.zoom_extents_pending = true;
    f.start_tab = false;
    request_repaint(app);
    return {K::Done, {}};
  }
  // In these lines the comma operator runs the switch, which returns nothing, and then makes the
  // Done result the value returned.
  if (id == "ui.toggle.cmdline") return switch_by_params(app, f.show_command_line, params), UiCommandResult{K::Done, {}};
  if (id == "ui.toggle.filetabs") return switch_by_params(app, f.show_file_tabs, params), UiCommandResult{K::Done, {}};
  if (id == "ui.toggle.statusbar") return switch_by_params(app, f.show_status_bar, params), UiCommandResult{K::Done, {}};
  if (id == "ui.toggle.toolsets") return switch_by_params(app, f.show_toolsets, params), UiCommandResult{K::Done, {}};
  if (id == "ui.toggle.ucsicon") return switch_by_params(app, f.show_ucs_icon, params), UiCommandResult{K::Done, {}};
  if (id == "ui.toggle.menubar") return switch_by_params(app, f.in_window_menu, params), UiCommandResult{K::Done, {}};
  // Flips the same flag as "ui.toggle.menubar" but takes no notice of an "on" parameter.
  if (id == "menubar") return toggle(app, f.in_window_menu), UiCommandResult{K::Done, {}};
  if (id == "ui.workspace.ribbon" || id == "ui.workspace.toolsets") {
    f.ribbon_workspace = id == "ui.workspace.ribbon";
    return {K::Done, {}};
  }
  if (UiCommandResult answer = window_command(app, id); answer.kind != K::NotHandled) return answer;
  // A call that names its file and that no flow took is the engine's to answer.
  if (!interactive_call(id, params)) return {};
  // A known command with no interface flow ends as a failure here when called interactively, and
  // so does not fall through to the engine.
  return {K::Failed, fmt::format("`{}` is not available yet", id)};
}

namespace {

// Shared body of the two public run functions. echo_failure governs only whether errors are
// echoed; they are returned to the caller either way.
std::expected<base::JsonValue, std::string> run_structured_call(AppState& app, std::string_view id,
                                                                const base::JsonValue& params, bool echo_failure) {
  const nlohmann::json& p = params.get();
  const bool nested = nested_command_flag();
  // Asking the turn to stop does not let the command through: the test at the end of this block
  // still refuses it unless it is an interface or view navigation command.
  if (assistant_working(app)) {
    if (id == "closeall") stop_assistant_turn(app);
    if (id == "close") {
      std::optional<std::size_t> i = index_argument(app, p);
      // Without a usable index the current document is the one tested, and has_document guards
      // that lookup.
      if (i ? turn_document_at(app, *i) : (app.session.has_document() && turn_document_at(app, app.session.current)))
        stop_assistant_turn(app);
    }
    if (id == "document.switch")
      if (std::optional<std::size_t> i = index_argument(app, p); i && !turn_document_at(app, *i))
        stop_assistant_turn(app);
    if (!is_ui_command_id(id) && !is_view_navigation_id(id)) return std::unexpected(std::string(kAssistantWorking));
  }
  if (!nested) {
    UiCommandResult answer = handle_ui_command(app, id, params);
    if (answer.kind == UiCommandResult::Kind::Done) return std::move(answer.value);
    if (answer.kind == UiCommandResult::Kind::Failed) {
      if (echo_failure) engine::session_echo(app.session, answer.error);
      // A save failure is kept only for calls without parameters; a call that passes some gets the
      // error back as its result.
      if (p.is_null()) remember_save_failure(app, id, answer.error);
      return std::unexpected(answer.error);
    }
  }
  // Handlers receive an empty object in place of null, so they can look up keys without a null
  // case.
  engine::HandlerResult r = engine::run_command_handler(app.session, id, p.is_null() ? nlohmann::json::object() : p);
  if (!r) {
    std::string text = r.error().text();
    if (p.is_null()) remember_save_failure(app, id, text);
    if (echo_failure) engine::session_echo(app.session, text);
    return std::unexpected(std::move(text));
  }
  // A successful result's message is echoed even on the quiet path, since echo_failure is not
  // consulted here.
  if (r->is_object() && r->contains("message") && (*r)["message"].is_string())
    push_lines(app.session, (*r)["message"].get<std::string>());
  // The canvas highlights what the assistant's last turn changed until the next turn
  // begins or this one is undone.
  if (id == "assistant.end") record_assistant_changes(app, *r);
  if (id == "assistant.begin" || id == "assistant.undo") forget_assistant_changes(app);
  return base::JsonValue(std::move(*r));
}

}  // namespace

std::expected<base::JsonValue, std::string> run_command_from_ui(AppState& app, std::string_view id,
                                                                const base::JsonValue& params) {
  return run_structured_call(app, id, params, true);
}

// A failed save without parameters is still remembered on this path; only the echo of the error is
// left out.
std::expected<base::JsonValue, std::string> run_command_from_ui_quietly(AppState& app, std::string_view id,
                                                                        const base::JsonValue& params) {
  return run_structured_call(app, id, params, false);
}

// True means the command was handed to start_command_from_ui, not that it succeeded. The id is a
// copy, so the view passed on does not point into the session's own repeat_command field.
bool repeat_survey_command(AppState& app) {
  const engine::Session& s = app.session;
  if (s.running || s.lisp_running) return false;
  const std::string id = s.repeat_command.value_or("");
  if (id != "surveyimport" && id != "surveyexport" && id != "surveysymbols") return false;
  start_command_from_ui(app, id);
  return true;
}

namespace {

// While the assistant works, only the interface's own commands and the views start; the
// rest is refused without a word.
bool start_refused(const AppState& app, std::string_view id) {
  return assistant_working(app) && !is_ui_command_id(id) && !is_view_navigation_id(id);
}

void start_in_session(AppState& app, std::string_view id) {
  if (engine::Outcome r = engine::start_command(app.session, id); !r) {
    std::string text = r.error().text();
    remember_save_failure(app, id, text);
    engine::session_echo(app.session, text);
  }
}

}  // namespace

// Null parameters make the call interactive, so outside a nested command an id from the
// interface's table is answered there, if only with a failure, and the engine gets the ids the
// table lacks.
void start_command_from_ui(AppState& app, std::string_view id) {
  if (start_refused(app, id)) return;
  if (!nested_command_flag()) {
    UiCommandResult answer = handle_ui_command(app, id, base::JsonValue());
    if (answer.kind == UiCommandResult::Kind::Done) return;
    if (answer.kind == UiCommandResult::Kind::Failed) {
      remember_save_failure(app, id, answer.error);
      report_message(app, answer.error);
      return;
    }
  }
  start_in_session(app, id);
}

// Skips handle_ui_command, so the command goes to the engine even where the interface has a flow
// of its own for that id.
void start_command_at_its_prompts(AppState& app, std::string_view id) {
  if (!start_refused(app, id)) start_in_session(app, id);
}

namespace {

// A word alone, or a word and a JSON object (a structured call), offered to the
// interface's dispatch; none when the interface leaves the line to the engine.
std::optional<std::expected<void, std::string>> offer_word_to_interface(AppState& app, const std::string& word,
                                                                        std::string_view rest) {
  if (nested_command_flag()) return std::nullopt;
  std::optional<nlohmann::json> args;
  if (rest.starts_with('{')) {
    auto parsed = base::parse_json_as<nlohmann::json>(rest);
    // Text that opens with a brace but is not a valid JSON object is left for the engine to judge.
    if (!parsed || !parsed->is_object()) return std::nullopt;
    args = std::move(*parsed);
  }
  // Null and an empty object differ here: "open" alone counts as interactive, while "open {}" does
  // not and can pass on to the engine.
  UiCommandResult answer = handle_ui_command(app, word, args ? base::JsonValue(*args) : base::JsonValue());
  if (answer.kind == UiCommandResult::Kind::Done) {
    // Only a structured call prints its result; a bare word finishes silently.
    if (args && !answer.value.get().is_null()) engine::session_echo(app.session, base::json_text(answer.value.get()));
    return std::expected<void, std::string>{};
  }
  if (answer.kind == UiCommandResult::Kind::Failed) {
    remember_save_failure(app, word, answer.error);
    report_message(app, answer.error);
    return std::unexpected(answer.error);
  }
  return std::nullopt;
}

}  // namespace

// No value means the interface did not take the line. The word is lowercased because the dispatch
// compares ids exactly.
std::optional<std::expected<void, std::string>> interface_script_line(AppState& app, std::string_view line) {
  if (!app.session.lisp_running && app.services.typed_line)
    if (auto answered = app.services.typed_line(app, line)) return answered;
  const base::FirstWord split = base::split_first_word(base::trim_unicode(line));
  const std::string word = base::ascii_to_lower(split.word);
  if (!is_workspace_command_id(word)) return std::nullopt;
  return offer_word_to_interface(app, word, split.rest);
}

std::expected<void, std::string> submit_command_line(AppState& app, std::string_view line,
                                                     std::optional<std::string> fallback) {
  if (assistant_working(app)) return std::unexpected(std::string(kAssistantWorking));
  std::string_view trimmed = base::trim_unicode(line);
  // While a running command has an active prompt, the line is an answer to it, so the steps that
  // would read it as a new command are all skipped.
  const bool waiting_for_input = engine::active_prompt(app.session).has_value() && app.session.running.has_value();
  if (!waiting_for_input && !app.session.lisp_running && app.services.typed_line)
    if (auto answered = app.services.typed_line(app, line)) return *answered;
  // Enter on an empty line repeats a survey command through its dialog again.
  if (!waiting_for_input && trimmed.empty() && repeat_survey_command(app)) return {};
  // Stays empty when the line answers a prompt, so an error from that answer is not recorded below
  // as a save failure.
  std::string first_word;
  if (!waiting_for_input && !trimmed.empty()) {
    const base::FirstWord split = base::split_first_word(trimmed);
    first_word = base::ascii_to_lower(split.word);
    std::string_view rest = split.rest;
    // A file name typed after SAVEAS is the name to save under, blanks included; SAVEAS
    // alone asks for one.
    if (first_word == "saveas" && !rest.empty() && !rest.starts_with('{') && !nested_command_flag()) {
      // "saveas my part" passes "my part" on whole. Success is returned once the name is handed
      // over; the outcome of the save itself is not reported through this result.
      save_as_typed_name(app, std::string(rest));
      return {};
    }
    if (auto answered = offer_word_to_interface(app, first_word, rest)) return *answered;
  }
  std::string_view cut = line;
  while (cut.ends_with('\n') || cut.ends_with('\r')) cut.remove_suffix(1);
  // An answer to a prompt loses only its trailing line breaks, since blanks may belong to it: "  5
  // \r\n" is sent as "  5 ", but as a new command it would be sent as "5".
  engine::Outcome r = engine::submit_typed_line(app.session, waiting_for_input ? cut : base::trim_unicode(cut));
  if (r) return {};
  // The fallback line is tried only when the engine does not know the command, and the first error
  // is then not echoed. Passing no further fallback limits this to one retry.
  if (fallback && std::holds_alternative<engine::CommandError::UnknownCommand>(r.error().v))
    return submit_command_line(app, *fallback, std::nullopt);
  std::string text = r.error().text();
  remember_save_failure(app, first_word, text);
  engine::session_echo(app.session, text);
  return std::unexpected(std::move(text));
}

}  // namespace quodra::ui
