/*
 * Turns typed answers, keywords and picks into calls of the shared Block Editor operations.
 * `BeditCommand` and `BsaveasCommand` work in two stages: a name that needs a decision is parked
 * in `pending_`, which changes the next prompt and the meaning of the next input. `pending_` is
 * cleared as soon as the question is answered, before the operation runs, so a failed operation
 * does not leave the old question standing. The operations echo their own messages, so the
 * commands pass on only success or the error.
 */
#include "engine/cmd/bedit/bedit_commands.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "engine/blocks/block_editor_merge.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/blocks/block_reference_names.h"
#include "engine/cmd/bedit/bedit_calls.h"
#include "engine/cmd/bedit/bedit_internal.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

using bedit_detail::trimmed;

// The answer's text, for typed text and keywords alike.
std::optional<std::string> answer_text(const CommandInput& in) {
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return trimmed(t->text);
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return trimmed(k->text);
  return std::nullopt;
}

// A save question's answer: true for yes (Enter too), false for no, none for an input
// that does not answer; anything else typed asks again.
std::expected<std::optional<bool>, CommandError> save_answer(const CommandInput& in) {
  // Enter has to be tested first: `answer_text` gives nothing for it, and it would then count as
  // an input that does not answer.
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return true;
  auto text = answer_text(in);
  if (!text) return std::nullopt;
  // Only the first letter counts, so "Y", "yes" and "yep" all mean yes. Empty text becomes '\0',
  // which avoids indexing an empty string and ends in the error below.
  const char c = text->empty() ? '\0' : static_cast<char>(base::ascii_to_lower(text->substr(0, 1))[0]);
  if (c != 'y' && c != 'n') return std::unexpected(CommandError::message("Enter Yes or No."));
  return c == 'y';
}

// Drops the JSON result of a successful operation and keeps only its error, which is what a
// command step can report.
StepResult done_or(const HandlerResult& r) {
  if (!r) return std::unexpected(r.error());
  return Step::Done;
}

std::string edited_name(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  auto state = doc ? block_editor_state(*doc) : nullptr;
  return state ? state->name : "";
}

// The default "Y" must agree with `save_answer`, which reads Enter as yes.
Prompt save_question(const Session& session) {
  return prompt_with_default(
      prompt_with_keywords(new_prompt("Save changes to block \"" + edited_name(session) + "\"?", false, false, true,
                                      false, true),
                           {"Yes", "No"}),
      "Y");
}

}  // namespace

Prompt BeditCommand::prompt(Session& session) {
  if (pending_) return save_question(session);
  Prompt p = new_prompt("Enter block name or select a block reference [?]", false, false, true, false, true);
  p.accepts_pick = true;
  return p;
}

// With one block reference selected beforehand, the name prompt is skipped; `create` is false
// because the name comes from an existing reference.
StepResult BeditCommand::start(Session& session) {
  if (auto name = selected_block_reference_name(session)) return try_open(session, *name, false);
  return Step::Continue;
}

// Asks about saving only when a different block is wanted and changes are pending. The target is
// checked first, with `save` unspecified, so no question is put for a block that neither answer
// could open.
StepResult BeditCommand::try_open(Session& session, const std::string& raw, bool create) {
  const std::string name = trimmed(raw);
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  auto state = block_editor_state(*doc);
  if (state && !same_block_name(name, state->name) && block_editor_has_unsaved_changes(*doc)) {
    if (auto ok = bedit_switch_check(session, name, create, std::nullopt); !ok) return std::unexpected(ok.error());
    pending_ = name;
    pending_create_ = create;
    return Step::Continue;
  }
  // Passing false loses nothing here: no editor is open, nothing is unsaved, or the name is the
  // block already being edited, which `bedit_open` leaves alone.
  return done_or(bedit_open(session, name, create, false));
}

StepResult BeditCommand::input(Session& session, const CommandInput& in) {
  if (pending_) {
    auto answer = save_answer(in);
    // An answer such as "maybe" returns before `pending_` is cleared, so the same question is
    // still in force.
    if (!answer) return std::unexpected(answer.error());
    if (!*answer) return Step::Continue;
    const std::string name = *std::exchange(pending_, std::nullopt);
    // `bedit_open` repeats the switch check with the real answer, so a block that exists only
    // after a save is opened on yes and refused on no.
    return done_or(bedit_open(session, name, pending_create_, **answer));
  }
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
  if (auto text = answer_text(in)) {
    if (*text == "?") {
      const DocumentSlot* doc = session.current_document();
      if (!doc) return std::unexpected(CommandError::no_active_document());
      auto state = block_editor_state(*doc);
      // Inside the editor the list comes from the host drawing, not from the working drawing.
      std::vector<std::string> names = editable_block_names(state ? *state->parent.drawing : *doc->drawing);
      std::string line;
      for (const std::string& n : names) line += (line.empty() ? "" : ", ") + n;
      session_echo(session, names.empty() ? "No blocks to edit." : line);
      return Step::Continue;
    }
    const DocumentSlot* doc = session.current_document();
    // A typed name may start a new block only when no editor is open; inside the editor it must
    // name a block that can already be switched to.
    return try_open(session, *text, doc && !block_editor_state(*doc));
  }
  std::vector<doc::Handle> picked;
  if (const auto* p = std::get_if<CommandInput::Pick>(&in.v)) picked.push_back(p->pick.handle);
  if (const auto* hs = std::get_if<CommandInput::Handles>(&in.v)) picked = hs->handles;
  if (picked.empty()) return Step::Continue;
  const DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  // The first picked entity that is a block reference decides; others before it are skipped, and
  // the error comes only when none qualifies.
  for (doc::Handle h : picked)
    if (auto name = block_reference_name(*doc->drawing, h)) return try_open(session, *name, false);
  return std::unexpected(CommandError::message("Select a block reference."));
}

Prompt BsaveasCommand::prompt(Session&) {
  if (pending_)
    return prompt_with_default(prompt_with_keywords(new_prompt("Block \"" + *pending_ + "\" already exists. Redefine it?",
                                                               false, false, true, false, true),
                                                    {"Yes", "No"}),
                               "N");
  return new_prompt("Enter block name", false, false, true, false, true);
}

// Goes through the structured call, so a typed name is trimmed and checked by the same rules.
StepResult BsaveasCommand::perform(Session& session, const std::string& name, bool replace) {
  return done_or(bsaveas_api(session, Json{{"name", name}, {"replace", replace}}));
}

StepResult BsaveasCommand::input(Session& session, const CommandInput& in) {
  if (pending_) {
    auto text = answer_text(in);
    const std::string name = *std::exchange(pending_, std::nullopt);
    // Only an answer starting with Y redefines the block. Enter, a pick or any other text ends the
    // command without saving, in line with the default "N".
    if (text && !text->empty() && base::ascii_to_upper(text->substr(0, 1)) == "Y") return perform(session, name, true);
    return Step::Done;
  }
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
  auto text = answer_text(in);
  if (!text) return Step::Continue;
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  // No question is needed for the block being edited or for a free name, and `bsaveas_check`
  // accepts both without `replace`.
  if (same_block_name(*text, edited_name(session)) || !doc::block_by_name(*doc->drawing, *text))
    return perform(session, *text, false);
  // Checked as if the answer were already yes, so a block that may not be redefined is refused
  // before the question is asked.
  if (auto ok = bsaveas_check(session, *text, true); !ok) return std::unexpected(ok.error());
  pending_ = *text;
  return Step::Continue;
}

Prompt BcloseCommand::prompt(Session& session) { return save_question(session); }

StepResult BcloseCommand::start(Session& session) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  // With nothing unsaved there is nothing to ask, so the editor closes at once.
  if (!block_editor_has_unsaved_changes(*doc)) return done_or(bclose_run(session, false));
  return Step::Continue;
}

StepResult BcloseCommand::input(Session& session, const CommandInput& in) {
  auto answer = save_answer(in);
  if (!answer) return std::unexpected(answer.error());
  if (!*answer) return Step::Continue;
  // The first dereference unwraps the expected value, the second the optional; both were tested
  // above, leaving the plain yes or no.
  return done_or(bclose_run(session, **answer));
}

}  // namespace quodra::engine
