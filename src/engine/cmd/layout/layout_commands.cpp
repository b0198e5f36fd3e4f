// LAYOUT typed at the command line.
#include "engine/cmd/layout/layout_commands.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "engine/args/list_arg_readers.h"
#include "engine/cmd/layout/layout_calls.h"
#include "engine/layouts/layout_names.h"
#include "engine/names/wildcard.h"
#include "engine/session/catalog.h"
#include "engine/session/session.h"
#include "engine/views/layout_switch.h"

namespace quodra::engine {

namespace {

// The command line shows a call's own message without the structured-call frame.
CommandError message_only(CommandError e) {
  // Only InvalidParams carries the frame. With it cut, a wrong name reads "no layout `Nope`"
  // instead of starting with "invalid parameters for"; other errors pass through unchanged.
  if (auto* bad = std::get_if<CommandError::InvalidParams>(&e.v)) return CommandError::message(bad->message);
  return e;
}

// A typed or keyword answer, trimmed; none for an empty one and for every other input.
std::optional<std::string> answer_of(const CommandInput& input) {
  // Points into the input's own string, so nothing is copied until an answer is known to exist.
  // Points, handles and Enter leave it null.
  const std::string* text = nullptr;
  if (auto* t = std::get_if<CommandInput::Text>(&input.v)) text = &t->text;
  if (auto* k = std::get_if<CommandInput::Keyword>(&input.v)) text = &k->text;
  if (!text) return std::nullopt;
  // The trimmed view still refers to the input, hence the copy on return. "  A  " gives "A", while
  // a text of blanks gives no answer and so counts as taking the default.
  std::string_view trimmed = base::trim_unicode(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// Serves both the default shown by prompt() and the value input() takes for an empty answer, which
// keeps the two the same. Without a document or drawing there is no name to offer.
std::optional<std::string> current_or_first(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::nullopt;
  return current_or_first_layout_name(*doc->drawing, doc->current_layout);
}

// Without a fallback the prompt shows no default. The new name of a rename uses this, because
// there an empty answer is refused.
Prompt name_prompt(std::string_view text, std::optional<std::string> fallback) {
  Prompt p = new_prompt(text, false, false, true, false, true);
  if (fallback) p = prompt_with_default(std::move(p), *fallback);
  return p;
}

// For calls whose result is not reported on the command line: the returned value is dropped and
// success ends the command. On failure state_ stays as it was, so the same question is asked
// again.
StepResult done_or_error(const HandlerResult& r) {
  if (!r) return std::unexpected(message_only(r.error()));
  return Step::Done;
}

}  // namespace

// Derives the text and default from state_ and the session and changes no member. A default shown
// here has to match what input() does with an empty answer in the same state, so change both
// together.
Prompt LayoutCommand::prompt(Session& session) {
  const DocumentSlot* doc = session.current_document();
  switch (state_) {
    case State::ChooseOption: {
      Prompt p = new_prompt("Enter layout option", false, false, false, false, true);
      // input() receives the chosen keyword in this spelling, and option_keyword compares it
      // exactly, so a change here needs the same change there.
      p = prompt_with_keywords(std::move(p), {"Copy", "Delete", "New", "Template", "Rename", "SAveas", "Set", "?"});
      return prompt_with_default(std::move(p), "set");
    }
    case State::CopySource: return name_prompt("Enter name of layout to copy", current_or_first(session));
    case State::CopyTarget: {
      // Based on the stored source name, for example "A (2)" for a copy of "A". The offer stays
      // empty when there is no drawing.
      std::optional<std::string> copy;
      if (doc && doc->drawing) copy = copy_layout_name(*doc->drawing, source_);
      return name_prompt("Enter layout name for copy", copy);
    }
    case State::DeleteName: return name_prompt("Enter name of layout to delete", current_or_first(session));
    case State::NewName:
      return name_prompt("Enter name of new layout",
                         doc && doc->drawing ? default_layout_name(*doc->drawing) : std::string("Layout1"));
    case State::RenameSource: return name_prompt("Enter layout to rename", current_or_first(session));
    case State::RenameTarget: return name_prompt("Enter new layout name", std::nullopt);
    // An empty current_layout means that the Model tab is current, hence the "Model" default.
    case State::SetCurrent:
      return name_prompt("Enter layout to make current",
                         doc && doc->current_layout ? *doc->current_layout : std::string("Model"));
    case State::SaveAsLayout: return name_prompt("Enter layout to save to template", current_or_first(session));
    case State::SaveAsPath:
      return name_prompt("Enter template file name",
                         default_layout_template_path(doc ? doc->path : std::nullopt, source_));
    case State::ListPattern: return name_prompt("Enter layout name(s) to list", std::string("*"));
  }
  return new_prompt("", false, false, false, false, true);
}

// Only moves state_ on; the work happens once the next prompts are answered. The comparison is
// case-sensitive and on the full keyword, so a typed "c" must already have become "Copy" when it
// gets here.
StepResult LayoutCommand::option_keyword(const std::string& keyword) {
  if (keyword == "Copy") state_ = State::CopySource;
  else if (keyword == "Delete") state_ = State::DeleteName;
  else if (keyword == "New") state_ = State::NewName;
  else if (keyword == "Rename") state_ = State::RenameSource;
  else if (keyword == "SAveas") state_ = State::SaveAsLayout;
  else if (keyword == "Set") state_ = State::SetCurrent;
  else if (keyword == "?") state_ = State::ListPattern;
  else return std::unexpected(CommandError::message(fmt::format("LAYOUT {} is not available yet.", keyword)));
  return Step::Continue;
}

StepResult LayoutCommand::list(Session& session, const std::string& text) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<std::string> patterns;
  std::size_t start = 0;
  // Splits at commas without trimming the pieces: "B*,Layout2" gives "B*" and "Layout2", but a
  // blank after the comma would stay part of the pattern. Splitting stops at 1000 patterns and
  // ignores the rest.
  while (patterns.size() < 1000) {
    const std::size_t comma = text.find(',', start);
    patterns.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Layouts form the outer loop, so the output follows the tab order and not the order of the
  // patterns. The break lists a layout once even if several patterns match it.
  std::vector<std::string> kept;
  for (const doc::DrawingLayout* l : layouts_by_tab_order(*doc->drawing))
    for (const std::string& p : patterns)
      if (wildcard_match(p, l->name)) {
        kept.push_back(l->name);
        break;
      }
  session_echo_string(session, fmt::format("Active Layout: {}", doc->current_layout ? *doc->current_layout : "Model"));
  if (kept.empty()) session_echo_string(session, fmt::format("No layout matches \"{}\".", text));
  for (const std::string& name : kept) session_echo_string(session, fmt::format("Layout: {}", name));
  return Step::Done;
}

// Each call handles one answer for the current state_. Returning an error leaves state_ alone, so
// the user can answer the same prompt again; Step::Done and Step::Cancel end the command. Calls
// that change layouts go through the same functions as the structured calls, so both follow the
// same naming rules.
StepResult LayoutCommand::input(Session& session, const CommandInput& input) {
  if (std::holds_alternative<CommandInput::Cancel>(input.v)) return Step::Cancel;
  const std::optional<std::string> answer = answer_of(input);
  const DocumentSlot* doc = session.current_document();
  auto name_or_current = [&]() -> std::expected<std::string, CommandError> {
    if (answer) return *answer;
    if (auto fallback = current_or_first(session)) return *fallback;
    return std::unexpected(CommandError::message("Requires a layout name."));
  };
  switch (state_) {
    case State::ChooseOption:
      if (auto* k = std::get_if<CommandInput::Keyword>(&input.v)) {
        // A refused option ends the command through finish_refused, unlike a wrong name later on,
        // which keeps its prompt.
        if (auto r = option_keyword(k->text); !r) {
          return finish_refused(session, r.error().text());
        }
        return Step::Continue;
      }
      // Enter arrives as an input of its own and not as the default's text "set", so it goes to
      // SetCurrent without passing option_keyword.
      if (std::holds_alternative<CommandInput::Enter>(input.v)) {
        state_ = State::SetCurrent;
        return Step::Continue;
      }
      return std::unexpected(CommandError::message("Invalid option keyword."));
    // These three options need an existing layout first and a second answer after it, so they
    // share the lookup and part again by state_.
    case State::CopySource:
    case State::RenameSource:
    case State::SaveAsLayout: {
      auto name = name_or_current();
      if (!name) return std::unexpected(name.error());
      if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
      const std::string_view id =
          state_ == State::CopySource ? "layout.copy" : state_ == State::RenameSource ? "layout.rename" : "layout.saveas";
      // Looks the layout up before the second question, so a wrong name is reported at once. The
      // stored spelling is kept: typing "a" for layout "A" sets source_ to "A", which later
      // messages and defaults use.
      auto stored = resolve_layout_name(id, *doc->drawing, *name);
      if (!stored) return std::unexpected(message_only(stored.error()));
      source_ = *stored;
      state_ = state_ == State::CopySource ? State::CopyTarget
               : state_ == State::RenameSource ? State::RenameTarget
                                                : State::SaveAsPath;
      return Step::Continue;
    }
    case State::CopyTarget: {
      // After Enter "to" is left out and layout_copy_api picks the name. The message therefore
      // reads the name from the result.
      Json args{{"from", source_}};
      if (answer) args["to"] = *answer;
      auto r = layout_copy_api(session, args);
      if (!r) return std::unexpected(message_only(r.error()));
      session_echo_string(session, fmt::format("Layout \"{}\" copied to \"{}\".", source_, (*r)["name"].get<std::string>()));
      return Step::Done;
    }
    case State::DeleteName: {
      auto name = name_or_current();
      if (!name) return std::unexpected(name.error());
      auto r = layout_delete_api(session, Json{{"name", *name}});
      if (!r) return std::unexpected(message_only(r.error()));
      // Reports the name the call returned, so typing "plan" for layout "Plan" answers with
      // "Plan".
      session_echo_string(session, fmt::format("Layout \"{}\" deleted.", (*r)["deleted"].get<std::string>()));
      return Step::Done;
    }
    case State::NewName:
      // An empty answer sends an object without a name, which leaves the choice to layout_new_api.
      // Json::object() is needed because a default-built Json is null, not an empty object.
      return done_or_error(layout_new_api(session, answer ? Json{{"name", *answer}} : Json::object()));
    case State::RenameTarget:
      if (!answer) return std::unexpected(CommandError::message("Requires a layout name."));
      return done_or_error(layout_rename_api(session, Json{{"from", source_}, {"to", *answer}}));
    case State::SetCurrent: {
      std::string name = answer ? *answer : doc && doc->current_layout ? *doc->current_layout : std::string("Model");
      return done_or_error(set_current_layout(session, Json{{"name", name}}));
    }
    case State::SaveAsPath: {
      // source_ was resolved in the previous step; the default path is worked out again from the
      // same values the prompt used.
      Json args{{"name", source_},
                {"path", answer ? *answer : default_layout_template_path(doc ? doc->path : std::nullopt, source_)}};
      auto r = layout_saveas_call(session, args);
      if (!r) return std::unexpected(message_only(r.error()));
      // Checks for an object first because looking up a key in another JSON type, such as an
      // array, throws. A missing path becomes null and merely skips the message.
      if (r->is_object() && (*r)["path"].is_string())
        session_echo(session,
                     fmt::format("Layout \"{}\" saved to template \"{}\".", source_, (*r)["path"].get<std::string>()));
      return Step::Done;
    }
    case State::ListPattern: return list(session, answer ? *answer : std::string("*"));
  }
  return Step::Done;
}

Prompt NewLayoutCommand::prompt(Session& session) {
  const DocumentSlot* doc = session.current_document();
  return name_prompt("Enter name of new layout",
                     doc && doc->drawing ? default_layout_name(*doc->drawing) : std::string("Layout1"));
}

StepResult NewLayoutCommand::input(Session& session, const CommandInput& input) {
  if (std::holds_alternative<CommandInput::Cancel>(input.v)) return Step::Cancel;
  const bool enter = std::holds_alternative<CommandInput::Enter>(input.v);
  const std::optional<std::string> answer = answer_of(input);
  const bool text = std::holds_alternative<CommandInput::Text>(input.v) ||
                    std::holds_alternative<CommandInput::Keyword>(input.v);
  // A point or other unsuitable input is ignored and the prompt stays. Blank text passes this
  // test, but has no answer and so acts like Enter.
  if (!enter && !text) return Step::Continue;
  auto r = layout_new_api(session, answer ? Json{{"name", *answer}} : Json::object());
  // The error keeps its frame here, unlike in LAYOUT: a reserved name is answered with "invalid
  // parameters for `layout.new`: ...".
  if (!r) return std::unexpected(r.error());
  return Step::Done;
}

}  // namespace quodra::engine
