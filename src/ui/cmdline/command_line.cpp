// The command line's state, its keyboard handling and the entries that type into it.
#include "ui/cmdline/command_line.h"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/session/operations.h"
#include "engine/session/typed_point.h"
#include "engine/units/unit_parse.h"
#include "ui/cmdline/dynamic_input.h"
#include "ui/cmdline/point_entry.h"
#include "ui/cmdline/suggestions.h"
#include "ui/look/interface_helpers.h"
#include "ui/shell/app_state.h"
#include "ui/shell/keys.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/ui_commands.h"
#include "ui/shell/workspace_switches.h"

namespace quodra::ui {

namespace {

bool assistant_blocks(const AppState& app) { return app.assistant_turn && !nested_command_flag(); }

bool prompt_shown(engine::Session& s) { return engine::active_prompt(s).has_value(); }

// The prompt takes free text and no point or number: the whole line is its answer.
bool prompt_takes_text(engine::Session& s) {
  std::optional<engine::Prompt> p = engine::active_prompt(s);
  return p && p->text_input && !p->point && !p->number;
}

// The line holds a parenthesised LISP expression that is not closed yet. The session
// reads such an expression as one token, blanks and all, so a blank inside it must not
// end the line. Parentheses inside strings do not count.
bool open_lisp_expression(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  while (i < line.size() && line[i] == '!') ++i;
  if (i == line.size() || line[i] != '(') return false;
  int depth = 0;
  bool in_string = false;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return false;
    }
  }
  return true;
}

bool chips_may_stay(const engine::Session& s) {
  return s.settings.dynmode && s.settings.dynprompt && s.tracking.acquired.empty();
}

std::vector<std::string> prompt_keywords(engine::Session& s) {
  std::optional<engine::Prompt> p = engine::active_prompt(s);
  return p ? p->keywords : std::vector<std::string>{};
}

void pop_last_char(std::string& line) {
  if (line.empty()) return;
  std::size_t i = line.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) --i;
  line.resize(i);
}

void set_selection_snapshot(CommandLineState& cl, std::vector<std::uint64_t> handles) {
  if (handles != cl.selection_snapshot) cl.typed_since_selection = false;
  cl.selection_snapshot = std::move(handles);
}

void remember_recent_answer(CommandLineState& cl, std::string_view text) {
  const std::string t(base::trim_unicode(text));
  if (t.empty()) return;
  std::erase(cl.recent_answers, t);
  cl.recent_answers.push_back(t);
  if (cl.recent_answers.size() > kRecentAnswerLimit) cl.recent_answers.erase(cl.recent_answers.begin());
}

bool is_number_only(std::string_view t) {
  if (t.starts_with('@') || t.starts_with('#') || t.starts_with('*')) t.remove_prefix(1);
  return !t.empty() && t.find(',') == std::string_view::npos && engine::parse_distance(t).has_value();
}

void type_text(AppState& app, CommandLineState& cl, std::string_view text) {
  if (text == "\t") return command_line_tab(app);
  if (text == " " && !blank_is_text(app, cl.line)) return command_line_enter(app);
  cl.preedit.clear();
  cl.line += text;
}

void next_chip(OptionChips& c) {
  const std::size_t n = c.keywords.size();
  if (n == 0) return;
  c.highlighted = (c.highlighted % n) + 1;
  if (c.highlighted == n) c.highlighted = 0;
}

void previous_chip(OptionChips& c) {
  const std::size_t n = c.keywords.size();
  if (n == 0) return;
  const std::size_t i = c.highlighted % n;
  c.highlighted = ((i == 0 ? n : i) - 1) % n;
}

bool no_modifier(const Modifiers& m) { return !m.alt && !m.ctrl && !m.shift; }

void press_key(AppState& app, CommandLineState& cl, const KeyEvent& k) {
  engine::Session& s = app.session;
  switch (k.key) {
    case kKeyDown:
      if (!no_modifier(k.modifiers)) return;
      if (cl.option_chips) return next_chip(*cl.option_chips);
      if (cl.recall) {
        if (*cl.recall + 1 < cl.recall_list.size()) {
          cl.line = cl.recall_list[++*cl.recall];
        } else {
          cl.recall.reset();
          cl.line.clear();
        }
        return;
      }
      if (chips_may_stay(s))
        if (std::vector<std::string> kw = prompt_keywords(s); !kw.empty()) cl.option_chips = OptionChips{std::move(kw), 0};
      return;
    case kKeyUp:
      if (!no_modifier(k.modifiers) || cl.recall_list.empty()) return;
      cl.recall = cl.recall ? std::min(*cl.recall, cl.recall_list.size()) - (*cl.recall > 0 ? 1 : 0)
                            : cl.recall_list.size() - 1;
      cl.line = cl.recall_list[*cl.recall];
      return;
    case kKeyEscape:
      cl.line.clear();
      cl.preedit.clear();
      cl.save_as_prompt.reset();
      engine::handle_escape(s);
      return;
    case kKeyTab:
      return command_line_tab(app);
    case kKeyBackspace:
      return pop_last_char(cl.line);
    case kKeyEnter:
    case kKeyKpEnter:
      return command_line_enter(app);
    case kKeyDelete:
      if (cl.line.empty() && !s.running) (void)run_command_from_ui(app, "erase.selection", nlohmann::json::object());
      return;
    default:
      return;
  }
}

void submit_highlighted_chip(AppState& app, CommandLineState& cl) {
  const OptionChips& c = *cl.option_chips;
  if (c.highlighted < c.keywords.size()) {
    std::string keyword = c.keywords[c.highlighted];
    submit_prompt_option(app, keyword);
  }
}

// One event while chips are offered; false when it goes on to the normal handling.
bool chip_event(AppState& app, CommandLineState& cl, const RawEvent& e) {
  if (const auto* t = std::get_if<TextEvent>(&e)) {
    if (t->code_point == U' ' && !blank_is_text(app, cl.line)) {
      submit_highlighted_chip(app, cl);
      return true;
    }
    cl.option_chips.reset();
    return false;
  }
  const auto* k = std::get_if<KeyEvent>(&e);
  if (!k || !k->pressed) return false;
  if (k->key == kKeyUp && no_modifier(k->modifiers)) {
    previous_chip(*cl.option_chips);
    return true;
  }
  if (k->key == kKeyEscape) {
    cl.option_chips.reset();
    return true;
  }
  if (k->key == kKeyEnter || k->key == kKeyKpEnter) {
    submit_highlighted_chip(app, cl);
    return true;
  }
  if (k->key == kKeyDown || k->key == kKeySpace || k->key == kKeyUp) return false;
  // Modifier keys alone do not close the chips.
  if (k->key >= kKeyLeftShift && k->key <= kKeyRightSuper) return false;
  cl.option_chips.reset();
  return false;
}

void normal_event(AppState& app, CommandLineState& cl, const RawEvent& e) {
  if (const auto* t = std::get_if<TextEvent>(&e)) {
    std::string text;
    base::append_utf8(text, t->code_point);
    return type_text(app, cl, text);
  }
  if (const auto* k = std::get_if<KeyEvent>(&e); k && k->pressed) press_key(app, cl, *k);
}

// The typed line names the file; an empty one gives up the Save As.
void answer_save_as_prompt(AppState& app, CommandLineState& cl) {
  const std::string prompt = *std::exchange(cl.save_as_prompt, std::nullopt);
  const std::string text = std::exchange(cl.line, {});
  cl.recall.reset();
  const std::string_view name = base::trim_unicode(text);
  engine::session_echo(app.session, prompt + ": " + text);
  if (name.empty()) return engine::session_echo(app.session, "*Cancel*");
  remember_recent_answer(cl, name);
  save_as_typed_name(app, std::string(name));
}

// The line's first word, in any case, is SAVEAS (a file name follows it) or a switch that
// takes its new value on the same line.
bool begins_with_word_taking_text(std::string_view line) {
  const std::string_view word = base::split_first_word(line).word;
  return base::ascii_iequal(word, "saveas") || takes_value_on_line(word);
}

}  // namespace

bool blank_is_text(AppState& app, std::string_view line) {
  CommandLineState& cl = command_line_state(app);
  if (prompt_takes_text(app.session) || open_lisp_expression(line)) return true;
  // The JSON object of a structured call typed after its command word keeps its blanks.
  if (cl.started_by_word && base::trim_unicode(line).starts_with('{')) return true;
  if (prompt_shown(app.session)) return false;
  if (app.services.pending_prompt && !app.services.pending_prompt(app).empty()) return true;
  return cl.save_as_prompt.has_value() || begins_with_word_taking_text(line);
}

void ask_save_as_name(AppState& app) {
  CommandLineState& cl = command_line_state(app);
  cl.save_as_prompt = "Enter file name";
  cl.line.clear();
  cl.option_chips.reset();
  request_repaint(app);
}

void submit_prompt_option(AppState& app, std::string_view keyword) {
  CommandLineState& cl = command_line_state(app);
  cl.option_chips.reset();
  cl.line.clear();
  if (engine::Outcome r = engine::submit_input(app.session, engine::CommandInput::keyword(std::string(keyword))); !r)
    engine::session_echo(app.session, r.error().text());
}

void close_expanded_history(AppState& app) {
  if (app.command_line && app.command_line->history_expanded)
    (void)run_command_from_ui(app, "ui.toggle.history", base::JsonValue(nlohmann::json{{"on", false}}));
}

bool leave_keys_to_controls(std::vector<RawEvent>& events, bool enter_presses) {
  bool typed = false;
  std::erase_if(events, [&](const RawEvent& e) {
    if (const auto* t = std::get_if<TextEvent>(&e)) {
      if (t->code_point == U' ') return true;
      typed = true;
      return false;
    }
    const auto* k = std::get_if<KeyEvent>(&e);
    if (!k) return false;
    switch (k->key) {
      case kKeyUp: case kKeyDown: case kKeyLeft: case kKeyRight: case kKeySpace: return true;
      case kKeyEnter: case kKeyKpEnter: return enter_presses;
      case kKeyEscape: typed = typed || k->pressed; return false;
      default: return false;
    }
  });
  return typed;
}

void command_line_keys(AppState& app, std::span<const RawEvent> events, bool keyboard_free) {
  CommandLineState& cl = command_line_state(app);
  engine::Session& s = app.session;
  if (!keyboard_free || assistant_blocks(app)) {
    cl.preedit.clear();
    cl.ime_enabled = false;
    return;
  }
  std::vector<std::uint64_t> handles;
  for (doc::Handle h : engine::selection_handles(s)) handles.push_back(h.value);
  set_selection_snapshot(cl, std::move(handles));
  // A command that asks for something itself takes over from the Save As question.
  if (cl.save_as_prompt && prompt_shown(s)) cl.save_as_prompt.reset();
  if (prompt_takes_text(s) || cl.save_as_prompt) {
    if (!cl.ime_enabled) ++cl.ime_sessions;
    cl.ime_enabled = true;
  } else {
    cl.preedit.clear();
    cl.ime_enabled = false;
  }
  if (cl.option_chips && (!chips_may_stay(s) || cl.option_chips->keywords != prompt_keywords(s))) cl.option_chips.reset();
  for (const RawEvent& e : events) {
    if (!cl.option_chips || !chip_event(app, cl, e)) normal_event(app, cl, e);
    if (!cl.line.empty()) cl.typed_since_selection = true;
  }
}

void command_line_tab(AppState& app) {
  CommandLineState& cl = command_line_state(app);
  engine::Session& s = app.session;
  const std::optional<PointInputContext> context = point_input_context(s);
  const std::string_view t = base::trim_unicode(cl.line);
  const std::optional<PointEntry> entry = context ? classify_point_entry(t, *context) : std::nullopt;
  // Two values typed with their separator are a whole point, which no single
  // dynamic-input field reads: Tab confirms it.
  if (entry && entry->split && point_entry_complete(t, *context)) {
    cl.locked_text = cl.line;
    return;
  }
  if (dynamic_input_tab(s, cl)) return;
  if (context) {
    // A first value alone gets its separator; a whole point is confirmed.
    if (entry && !entry->split && !entry->first.empty()) {
      cl.line += entry->polar ? '<' : ',';
      return;
    }
    if (is_number_only(t)) {
      cl.line += ',';
      return;
    }
    if (engine::is_point_text(t, s.last_point)) {
      cl.locked_text = cl.line;
      return;
    }
  }
  if (cl.line.empty() || cl.line.find(' ') != std::string::npos) return;
  std::vector<Suggestion> found = command_suggestions(*s.catalog, cl.line, kept_routine_names(s, cl.line));
  if (!found.empty()) cl.line = found.front().insert;
}

void command_line_enter(AppState& app) {
  CommandLineState& cl = command_line_state(app);
  engine::Session& s = app.session;
  cl.preedit.clear();
  if (cl.save_as_prompt && !prompt_shown(s)) return answer_save_as_prompt(app, cl);
  std::optional<geom::Vec2> cursor;
  if (cl.cursor_world) cursor = geom::Vec2{cl.cursor_world->first, cl.cursor_world->second};
  if (dynamic_input_enter(s, cl, cursor)) return;
  // A point typed with dynamic input goes as its explicit entry; recall and the recent
  // answers keep it as typed.
  const std::optional<std::string> explicit_entry = typed_point_command_text(app, cursor);
  const std::string text = std::exchange(cl.line, {});
  const std::optional<std::pair<std::string, const void*>> started = std::exchange(cl.started_by_word, std::nullopt);
  // The command a word has just started takes no JSON object as its first answer: the
  // word and the object are one structured call, which the command line would have read
  // as such had the blank between them not ended the word.
  if (started && s.running && s.running->command.get() == started->second &&
      base::trim_unicode(text).starts_with('{')) {
    engine::cancel_command(s);
    cl.locked_text.reset();
    cl.recall.reset();
    (void)submit_command_line(app, started->first + " " + std::string(base::trim_unicode(text)), std::nullopt);
    return;
  }
  cl.locked_text.reset();
  cl.recall.reset();
  const std::string_view trimmed = base::trim_unicode(text);
  const bool shown = prompt_shown(s);
  if (!trimmed.empty() && !shown) {
    cl.recall_list.push_back(text);
    if (cl.recall_list.size() > kRecallLimit) cl.recall_list.erase(cl.recall_list.begin());
  }
  if (shown) remember_recent_answer(cl, text);
  std::optional<std::string> completion;
  if (!shown && !trimmed.empty() && trimmed.find(' ') == std::string_view::npos) {
    std::vector<Suggestion> found = command_suggestions(*s.catalog, trimmed, kept_routine_names(s, trimmed));
    if (!found.empty()) completion = base::ascii_to_lower(found.front().insert);
  }
  // The history says how the point was taken: "@90,0" is relative to the last point, a
  // "#" entry absolute, whatever the typed text looked like.
  if (explicit_entry)
    if (std::optional<engine::Prompt> p = engine::active_prompt(s))
      engine::session_echo(s, engine::prompt_line_text(*p) + " " + *explicit_entry);
  const bool idle_before = !s.running;
  (void)submit_command_line(app, explicit_entry.value_or(text), completion);
  if (idle_before && s.running && !trimmed.empty() && trimmed.find(' ') == std::string_view::npos)
    cl.started_by_word = std::pair{std::string(trimmed), static_cast<const void*>(s.running->command.get())};
}

void command_line_type(AppState& app, std::string_view text) {
  std::vector<RawEvent> events;
  std::size_t i = 0;
  while (i < text.size()) events.push_back(TextEvent{base::next_code_point(text, i)});
  command_line_keys(app, events, true);
}

std::expected<void, std::string> command_line_press(AppState& app, std::string_view key) {
  static const std::pair<std::string_view, int> kKeys[] = {
      {"enter", kKeyEnter},    {"return", kKeyEnter}, {"escape", kKeyEscape},
      {"esc", kKeyEscape},     {"tab", kKeyTab},      {"up", kKeyUp},
      {"down", kKeyDown},      {"backspace", kKeyBackspace}, {"delete", kKeyDelete},
  };
  const std::string name = base::ascii_to_lower(base::trim_unicode(key));
  if (name == "space") return command_line_type(app, " "), std::expected<void, std::string>{};
  for (const auto& [n, code] : kKeys)
    if (n == name) {
      const RawEvent e = KeyEvent{code, 0, KeyRole::Other, true, false, {}};
      command_line_keys(app, std::span(&e, 1), true);
      return {};
    }
  return std::unexpected("unknown key `" + std::string(key) +
                         "`; the command line takes enter, escape, tab, up, down, backspace, delete and space");
}

CommandLineView command_line_prompt_view(AppState& app) {
  CommandLineState& cl = command_line_state(app);
  engine::Session& s = app.session;
  CommandLineView v;
  if (std::optional<engine::Prompt> p = engine::active_prompt(s)) {
    v.prompt_shown = true;
    if (s.running && s.running->name != "grip") {
      // A transparent command over a suspended one reads as nested, as the session's own
      // prompt line does.
      v.label = (s.suspended ? ">>" : "") + engine::running_command_name(*s.running);
    }
    // A text that is already a whole line (a routine's "Continue [Yes/No]: ") is shown as
    // written: adding its options and colon again would show them twice.
    v.verbatim = p->verbatim || engine::prompt_text_is_whole_line(p->text);
    v.prompt = v.verbatim ? engine::prompt_line_text(*p) : p->text;
    if (!v.verbatim) {
      v.keywords = p->keywords;
      v.default_keyword = p->default_keyword;
    }
  } else if (cl.save_as_prompt) {
    v.prompt_shown = true;
    v.label = "SAVEAS";
    v.prompt = *cl.save_as_prompt;
  } else if (app.services.pending_prompt) {
    // The switch prompt comes translated and with its closing blank: shown as it is.
    std::string asked = app.services.pending_prompt(app);
    v.prompt_shown = !asked.empty();
    v.verbatim = true;
    v.prompt = std::move(asked);
  }
  v.line = cl.line;
  v.history_expanded = cl.history_expanded;
  return v;
}

}  // namespace quodra::ui
