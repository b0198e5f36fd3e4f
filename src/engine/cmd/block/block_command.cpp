// The BLOCK command.
#include "engine/cmd/block/block_command.h"

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/blocks/block_references.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Runs BLOCK as a chain of questions whose state is simply which members are filled: the name, an
// optional redefine confirmation, the base point with its annotative side question, then the
// objects. prompt and input test those members in the same order, so each answer reaches the
// branch whose question was shown; a new state has to be added to both at the same place. Once
// objects are chosen, finish hands everything collected to create_block_from_objects.
std::optional<std::string> answer_of(const CommandInput& in) {
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return k->text;
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return t->text;
  return std::nullopt;
}

// Only the first letter counts, after trimming and lowercasing: " Yes " and "y" agree, while "No",
// an empty text or a missing answer decline.
bool yes(const std::optional<std::string>& answer) {
  return answer && base::ascii_to_lower(base::trim_ascii(*answer)).starts_with('y');
}

}  // namespace

Prompt BlockCommand::prompt(Session&) {
  if (!name_ && pending_name_)
    return prompt_with_default(
        prompt_with_keywords(new_prompt("Block \"" + *pending_name_ + "\" already exists. Redefine it?", false, false,
                                        false, false, true),
                             {"Yes", "No"}),
        "N");
  if (!name_) return prompt_with_keywords(new_prompt("Enter block name", false, false, true, false, true), {"?"});
  if (selection_) return object_selection_prompt(*selection_);
  if (asking_annotative_)
    return prompt_with_default(prompt_with_keywords(new_prompt("Create annotative block?", false, false, false,
                                                               false, true),
                                                    {"Yes", "No"}),
                               props_.annotative.value_or(false) ? "Y" : "N");
  Prompt p = prompt_with_keywords(new_prompt("Specify insertion base point", true, false, false, false, true),
                                  {"Annotative"});
  return p;
}

StepResult BlockCommand::name_input(Session& session, const CommandInput& in) {
  const auto* t = std::get_if<CommandInput::Text>(&in.v);
  const auto* k = std::get_if<CommandInput::Keyword>(&in.v);
  if (!t && !(k && k->text == "?")) return Step::Continue;
  const std::string name(base::trim_ascii(t ? t->text : k->text));
  const DocumentSlot* slot = session.current_document();
  if (name == "?") {
    // Listing leaves name_ unset, so the name question comes up again afterwards.
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    std::string list;
    for (const auto& [key, block] : slot->drawing->blocks)
      if (block && !block->anonymous) list += (list.empty() ? "" : ", ") + key;
    session_echo(session, "Defined blocks: " + (list.empty() ? std::string("(none)") : list));
    return Step::Continue;
  }
  if (!is_valid_symbol_name(name)) {
    return std::unexpected(CommandError::message("Invalid block name."));
  }
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // A name already in use is only parked in pending_name_; with name_ still empty, the next prompt
  // is the redefine question. A free name goes straight on to the base point.
  if (doc::block_by_name(*slot->drawing, name)) pending_name_ = name;
  else name_ = name;
  return Step::Continue;
}

// Needs name_ and base_ to be set, which holds because selection_ is created only after both.
StepResult BlockCommand::finish(Session& session, const std::vector<doc::Handle>& handles) {
  std::expected<std::optional<doc::Handle>, CommandError> made = create_block_from_objects(
      session, *name_, *base_, handles, delete_objects_ ? BlockKeep::Delete : BlockKeep::Convert, props_);
  if (!made) {
    return finish_refused(session, made.error().text());
  }
  session_echo_string(session, fmt::format("Block \"{}\" defined with {} object(s).", *name_, handles.size()));
  return Step::Done;
}

StepResult BlockCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (!name_ && pending_name_) {
    if (yes(answer_of(in))) name_ = std::move(pending_name_);
    // Needed after either answer: moving out of an optional leaves it engaged, and after a refusal
    // the cleared value brings back the name question.
    pending_name_.reset();
    return Step::Continue;
  }
  if (!name_) return name_input(session, in);
  if (selection_) {
    SelectionStep step = select_objects_step(*selection_, session, in);
    if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) return finish(session, done->handles);
    // Ending the selection with nothing chosen closes the command without defining a block.
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
    return Step::Continue;
  }
  if (asking_annotative_) {
    // Input that is neither keyword nor text keeps an earlier choice, or settles on false,
    // matching the default the prompt displays.
    if (std::optional<std::string> a = answer_of(in)) props_.annotative = yes(a);
    else if (!props_.annotative) props_.annotative = false;
    asking_annotative_ = false;
    return Step::Continue;
  }
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
    base_ = geom::Vec2{p->x, p->y};
    selection_ = new_object_selection(session);
    // A selection that starts out done and non-empty defines the block at once, with no object
    // prompt.
    if (selection_->done && !selection_->selected.empty()) return finish(session, selection_->selected);
    return Step::Continue;
  }
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v); k && base::ascii_iequal(k->text, "annotative"))
    asking_annotative_ = true;
  return Step::Continue;
}

std::expected<CommandPtr, CommandError> new_dash_block_command(Session&) {
  return CommandPtr(std::make_unique<BlockCommand>(true));
}

}  // namespace quodra::engine
