// Command lines and scripts: tokens, structured-call lines and line-by-line scripts.
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_parse.h"
#include "base/utf8.h"
#include "engine/session/guarded_command.h"
#include "engine/session/lisp_hooks.h"
#include "engine/session/operations.h"
#include "engine/session/run_for_call.h"
#include "engine/session/script_watch.h"

namespace quodra::engine {

TokenSplit split_first_input_token(std::string_view line) {
  // A parenthesised expression that ends the line leaves no rest (not an empty one, which
  // would read as one more Enter).
  CommandWord w = split_command_word(line);
  return {w.word, w.rest};
}

namespace {

bool takes_whole_line(const Prompt& p) { return p.literal_text && !p.point && !p.number; }

// The prompt's text as the refusals below quote it: "Specify radius of circle".
std::string waiting_for(const Prompt& p) {
  std::string text = prompt_line_text(p);
  while (!text.empty() && (text.back() == ' ' || text.back() == ':')) text.pop_back();
  return text;
}

// A script line written as a command's own script form ("-INSERT BRK 20,0 ..."): its first
// word, apostrophe aside, starts with "-" or "_" and names a catalog command, and more
// words follow. A text prompt that takes whole lines would swallow it, and with it the
// command it starts and everything that command was to make.
bool starts_a_command(const Session& session, std::string_view line) {
  TokenSplit split = split_first_input_token(line);
  if (!split.rest || base::trim_ascii(*split.rest).empty() || !session.catalog) return false;
  std::string_view word = base::trim_ascii(split.token);
  if (word.starts_with('\'')) word.remove_prefix(1);
  if (word.empty() || (word.front() != '-' && word.front() != '_')) return false;
  const Catalog& catalog = *session.catalog;
  std::string_view bare = word;
  while (!bare.empty() && (bare.front() == '_' || bare.front() == '.')) bare.remove_prefix(1);
  if (find_command(catalog, resolve_command_alias(catalog, base::ascii_to_lower(bare)))) return true;
  while (!bare.empty() && (bare.front() == '-' || bare.front() == '_' || bare.front() == '.')) bare.remove_prefix(1);
  return find_command(catalog, resolve_command_alias(catalog, base::ascii_to_lower(bare))) != nullptr;
}

// A line made of a command name, a blank and a JSON object is a structured call.
std::optional<Outcome> try_structured_line(Session& session, std::string_view text) {
  std::string_view t = base::trim_ascii(text);
  std::size_t blank = t.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  std::string_view rest = base::trim_ascii(t.substr(blank + 1));
  if (rest.empty() || rest.front() != '{') return std::nullopt;
  std::string_view word = t.substr(0, blank);
  auto args = base::parse_json_as<Json>(rest);
  if (!args) return std::unexpected(CommandError::invalid_params(std::string(word), args.error()));
  std::string id = resolve_command_alias(*session.catalog, base::ascii_to_lower(word));
  const bool yielded_before = session.lisp_yielded;
  HandlerResult r = run_command_handler(session, id, *args);
  if (!r) return std::unexpected(r.error());
  if (!yielded_before && session.lisp_yielded) {
    // The call's LISP work goes on in later frames: its result is shown when it ends.
    queue_pending_input(session, PendingInput::CallResult{std::exchange(session.pending_call_result, std::nullopt),
                                                          base::JsonValue(std::move(*r))});
    return Outcome{};
  }
  if (!r->is_null()) session_echo(session, r->dump());
  return Outcome{};
}

}  // namespace

Outcome run_line(Session& session, std::string_view text, bool from_script, bool first) {
  std::string_view remaining = text;
  while (true) {
    // A LISP run that starts giving frames back during this piece (typed, or a command
    // function a word started) takes the rest of the line along to run after it.
    const bool yielded_before = session.lisp_yielded;
    if (session.running && from_script) {
      std::optional<Prompt> p = active_prompt(session);
      if (p && takes_whole_line(*p) && p->keywords.empty()) {
        if (first && starts_a_command(session, remaining))
          return std::unexpected(CommandError::message(
              fmt::format("{}: a line that starts a command is not its answer", waiting_command_text(session))));
        return submit_text_input(session, remaining, true);
      }
    }
    // A LISP routine waiting for an answer, with no command of its own running, takes the
    // line a token at a time, as a command does; a text request that takes blanks takes it
    // whole.
    const std::optional<Prompt> request = session.running ? std::nullopt : active_prompt(session);
    if (request && takes_whole_line(*request)) return submit_text_input(session, remaining, true);
    if (from_script && first && !session.running && !request && session.interface_script_line)
      if (std::optional<std::expected<void, std::string>> answered = session.interface_script_line(session, remaining)) {
        if (!*answered) ScriptWatch::refused(session, answered->error());
        return {};
      }
    bool modifiers_go_on = false;
    if (!session.running && !first) {
      // The rest of a typed line serves a command, or a request that takes points.
      modifiers_go_on = request && point_modifiers_apply(*request);
      if (!modifiers_go_on && !from_script) return {};
    }
    if (!session.running && !modifiers_go_on) {
      if (auto structured = try_structured_line(session, remaining)) return *structured;
    }
    TokenSplit split = split_first_input_token(remaining);
    if (session.running || request) {
      if (auto r = submit_text_input(session, split.token, true); !r) return r;
    } else {
      std::string_view token = base::trim_ascii(split.token);
      if (token.empty()) {
        if (auto r = submit_input(session, CommandInput::enter()); !r) return r;
      } else if (token.front() == '(' || (token.size() > 1 && token.front() == '!')) {
        std::string_view source = token.front() == '!' ? token.substr(1) : token;
        if (!session.lisp) {
          echo_refused_input(session, "; error: LISP is not available");
        } else if (auto r = session.lisp->eval_line(session, source, true); !r) {
          echo_refused_input(session, r.error().text());
        }
      } else if (auto r = start_command(session, token); !r) {
        return r;
      }
    }
    if (!split.rest) return {};
    // A watched script ends at refused input: the rest of its line is not run either.
    if (from_script && ScriptWatch::stops(session)) return {};
    if (!yielded_before && session.lisp_yielded) {
      queue_pending_input(session, PendingInput::Line{std::string(*split.rest), from_script, false,
                                                      from_script ? ScriptWatch::stopping_line(session) : std::nullopt});
      return {};
    }
    remaining = *split.rest;
    first = false;
  }
}

Outcome submit_typed_line(Session& session, std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  if (std::optional<Prompt> p = active_prompt(session); p && takes_whole_line(*p))
    return submit_text_input(session, text, true);
  if (!session.running && !base::trim_ascii(text).empty())
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return run_line(session, text, false, true);
}

namespace {
// Lines of a script text: split at line feeds, each line without its trailing white space
// (a carriage return before the line feed with it), comment lines dropped. A blank inside a
// line is an Enter, but one at its end is invisible in an editor, so a script ends a
// command's input with a blank line, which stays and reads as Enter.
std::vector<std::string_view> script_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' ||
                             line.back() == '\v' || line.back() == '\f'))
      line.remove_suffix(1);
    std::string_view lead = base::trim_ascii(line);
    if (lead.empty() || lead.front() != ';') lines.push_back(line);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}
}  // namespace

Outcome run_script(Session& session, std::string_view text) {
  if (session.script_running)
    return std::unexpected(
        CommandError::invalid_params("script", "a script is already running; nested scripts are not supported"));
  session.script_running = true;
  bool saved_input = session.script_input;
  session.script_input = true;
  Outcome result;
  std::vector<std::string_view> lines = script_lines(text);
  ScriptWatch::enter_line(session, 0, {});
  // Line numbers count the text's line feeds, comment lines included.
  std::size_t counted = 0, number = 1;
  auto number_of = [&](std::string_view line) {
    const std::size_t at = static_cast<std::size_t>(line.data() - text.data());
    for (; counted < at && counted < text.size(); ++counted)
      if (text[counted] == '\n') ++number;
    return number;
  };
  // While a LISP run goes on in later frames the script waits behind it in the queue,
  // its end marked so that no second script starts meanwhile. Under a watch that ends
  // scripts at refused input, its lines keep their numbers and that rule while they wait.
  auto queue_from = [&](std::size_t from) {
    const bool watched = ScriptWatch::stopping_line(session).has_value();
    for (std::size_t k = from; k < lines.size(); ++k)
      queue_pending_input(session, PendingInput::Line{std::string(lines[k]), true, true,
                                                      watched ? std::optional(number_of(lines[k])) : std::nullopt});
    queue_pending_input(session, PendingInput::GroupEnd{});
    ++session.queued_script_groups;
  };
  if (session.lisp_yielded) {
    queue_from(0);
    lines.clear();
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t first = number_of(lines[i]);
    // Each line runs on its own: an expression it leaves open is a LISP error of its own.
    const std::string_view line = lines[i];
    ScriptWatch::enter_line(session, first, line);
    result = run_line(session, line, true, true);
    if (!result) break;
    if (ScriptWatch::stops(session)) break;
    if (session.lisp_yielded) {
      queue_from(i + 1);
      break;
    }
  }
  session.script_input = saved_input;
  bool group_left = false;
  for (const PendingInput& p : session.pending_inputs)
    if (std::holds_alternative<PendingInput::GroupEnd>(p.payload)) group_left = true;
  session.script_running = group_left;
  return result;
}

namespace {
thread_local ScriptWatch* t_script_watch = nullptr;

ScriptWatch* script_watch_of(const Session& session) {
  ScriptWatch* w = t_script_watch;
  return w && w->watches(session) ? w : nullptr;
}
}  // namespace

ScriptWatch::ScriptWatch(const Session& session, bool stop)
    : session_(&session), stop_(stop), outer_(std::exchange(t_script_watch, this)) {}

ScriptWatch::~ScriptWatch() { t_script_watch = outer_; }

std::optional<ScriptRefusal> ScriptWatch::take_refusal() { return std::exchange(refusal_, std::nullopt); }

void ScriptWatch::enter_line(const Session& session, std::size_t number, std::string_view text) {
  if (ScriptWatch* w = script_watch_of(session)) w->line_ = {number, std::string(text), {}};
}

bool ScriptWatch::stops(const Session& session) {
  const ScriptWatch* w = script_watch_of(session);
  return w && w->stop_ && w->refusal_;
}

std::optional<std::size_t> ScriptWatch::stopping_line(const Session& session) {
  const ScriptWatch* w = script_watch_of(session);
  if (!w || !w->stop_) return std::nullopt;
  return w->line_.line;
}

void ScriptWatch::pass_on(const Session& session, ScriptRefusal refusal) {
  ScriptWatch* w = script_watch_of(session);
  if (w && !w->refusal_) w->refusal_ = std::move(refusal);
}

void ScriptWatch::refused(const Session& session, std::string_view message) {
  ScriptWatch* w = script_watch_of(session);
  if (!w || w->refusal_) return;
  w->refusal_ = session.script_running ? w->line_ : ScriptRefusal{};
  w->refusal_->message = std::string(message);
}

std::string waiting_command_text(Session& session) {
  if (!session.running) return {};
  std::optional<Prompt> p = active_prompt(session);
  return fmt::format("{} was waiting for {}", running_command_name(*session.running),
                     p ? waiting_for(*p) : std::string("input"));
}

void echo_refused_input(Session& session, std::string_view message) {
  session_echo(session, message);
  ScriptWatch::refused(session, message);
}

Step finish_refused(Session& session, std::string_view message) {
  echo_refused_input(session, message);
  return Step::Done;
}

std::string script_refusal_text(const ScriptRefusal& at) {
  if (at.line == 0) return at.message;
  return fmt::format("line {}: `{}`: {}", at.line, base::first_chars(at.text, 200), at.message);
}

CallWatch::CallWatch(Session& session)
    : session_(session), was_running_(session.running.has_value()), watch_(session, true) {}

std::optional<std::string> CallWatch::finish(bool call_failed) {
  std::optional<ScriptRefusal> refused = watch_.take_refusal();
  if (!call_failed && !refused) return std::nullopt;
  // A command that refused the call's input, or that a failed call started, would take
  // the next call's input as its answer.
  if (session_.running && (refused || !was_running_)) cancel_command(session_);
  if (!refused) return std::nullopt;
  return script_refusal_text(*refused);
}

Outcome run_script_for_call(Session& session, std::string_view text) {
  CallWatch watch(session);
  Outcome r = run_script(session, text);
  std::optional<std::string> refused = watch.finish(!r);
  if (refused) return std::unexpected(CommandError::message(*refused));
  return r;
}

HandlerResult run_command_for_call(Session& session, std::string_view name, const Json& args) {
  CallWatch watch(session);
  HandlerResult r = run_command_handler(session, name, args);
  std::optional<std::string> refused = watch.finish(!r);
  if (r && refused) return std::unexpected(CommandError::message(*refused));
  return r;
}

}  // namespace quodra::engine
