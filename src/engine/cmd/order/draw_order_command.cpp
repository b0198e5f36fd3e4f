// DRAWORDER and TEXTTOFRONT.
#include "engine/cmd/order/draw_order_command.h"

#include <string>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"

namespace quodra::engine {

// Two interactive commands that turn typed answers and picks into calls on the draw order
// operations. DrawOrderCommand moves through its phases: the objects go into objects_, choose
// fixes order_, above and under need a second pick for the references, and finish applies the
// move. prompt reads the same phase_ and selection_ that input acts on, so both must be set before
// a step returns Continue. TextToFrontCommand asks a single question and keeps no state between
// answers.
Prompt DrawOrderCommand::prompt(Session&) {
  if (phase_ == Phase::Order)
    return prompt_with_default(prompt_with_keywords(new_prompt("Enter object ordering option", false, false, true,
                                                               false, true),
                                                    {"Above objects", "Under objects", "Front", "Back"}),
                               "Back");
  Prompt p = object_selection_prompt(selection_);
  if (phase_ == Phase::References && selection_.mode == SelectionMode::Add) p.text = "Select reference objects";
  return p;
}

// Objects selected beforehand skip the picking. With a preset of front or back the whole command
// then runs inside start, because choose goes straight on to finish.
StepResult DrawOrderCommand::start(Session& session) {
  selection_ = new_object_selection(session);
  if (selection_.done && !selection_.selected.empty()) {
    objects_ = selection_.selected;
    return preset_ ? choose(session, *preset_) : (phase_ = Phase::Order, StepResult(Step::Continue));
  }
  // Also reached when the selection is done but empty; the flag is cleared so that picking goes
  // on, with phase_ still Objects.
  selection_.done = false;
  return Step::Continue;
}

// The handles arrive by value, so clearing the session's selection first cannot take them away.
StepResult DrawOrderCommand::objects_chosen(Session& session, std::vector<doc::Handle> handles) {
  set_selection(session, {});
  objects_ = std::move(handles);
  if (preset_) return choose(session, *preset_);
  phase_ = Phase::Order;
  return Step::Continue;
}

// Front and back finish with an empty reference list. For above and under selection_ is replaced
// by a fresh one, otherwise the objects already picked would be carried into the reference set.
StepResult DrawOrderCommand::choose(Session& session, DrawOrder order) {
  order_ = order;
  if (order == DrawOrder::Front || order == DrawOrder::Back) return finish(session, {});
  phase_ = Phase::References;
  selection_ = ObjectSelection{};
  return Step::Continue;
}

// A refused move is echoed and the command still ends, with the selection cleared either way.
// Moving an object above itself, for example, echoes "no reference objects" and returns Done.
StepResult DrawOrderCommand::finish(Session& session, const std::vector<doc::Handle>& references) {
  std::expected<std::size_t, CommandError> moved = apply_draw_order(session, objects_, order_, references);
  if (!moved) echo_refused_input(session, moved.error().text());
  set_selection(session, {});
  return Step::Done;
}

StepResult DrawOrderCommand::input(Session& session, const CommandInput& in) {
  if (phase_ == Phase::Order) {
    std::string word;
    // Keyword text is compared as it comes, typed text is trimmed first, and Enter stands for the
    // default shown in the prompt. Other kinds of input leave the question open.
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) word = base::ascii_to_lower(k->text);
    else if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) word = base::ascii_to_lower(base::trim_ascii(t->text));
    else if (std::holds_alternative<CommandInput::Enter>(in.v)) word = "back";
    else return Step::Continue;
    if (word == "a" || word == "above" || word == "above objects") return choose(session, DrawOrder::Above);
    if (word == "u" || word == "under" || word == "under objects") return choose(session, DrawOrder::Under);
    if (word == "f" || word == "front") return choose(session, DrawOrder::Front);
    if (word == "b" || word == "back") return choose(session, DrawOrder::Back);
    // phase_ is untouched here, so the order question still stands for the next answer.
    return std::unexpected(CommandError::message("Invalid option keyword."));
  }
  // Both picking phases share this step and selection_; phase_ alone decides whether the result is
  // the objects to move or the references.
  SelectionStep step = select_objects_step(selection_, session, in);
  if (std::holds_alternative<SelectionStep::Pending>(step.v)) return Step::Continue;
  if (std::holds_alternative<SelectionStep::Nothing>(step.v)) {
    // Declining to pick references ends the command quietly, as declining to pick the
    // objects does; only a chosen reference set that turns out empty is reported.
    if (phase_ == Phase::References) set_selection(session, {});
    return Step::Done;
  }
  std::vector<doc::Handle> chosen = std::get<SelectionStep::Done>(step.v).handles;
  if (phase_ == Phase::Objects) return objects_chosen(session, std::move(chosen));
  return finish(session, chosen);
}

Prompt TextToFrontCommand::prompt(Session&) {
  return prompt_with_default(
      prompt_with_keywords(new_prompt("Bring to front", false, false, true, false, true),
                           {"Text", "Dimensions", "Leaders", "All"}),
      "All");
}

// An unknown word is echoed here and leaves category empty, so the question is asked again; input
// that is neither text, keyword nor Enter does the same without an echo.
StepResult TextToFrontCommand::input(Session& session, const CommandInput& in) {
  std::optional<AnnotationCategory> category;
  const std::string* answer = nullptr;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) answer = &k->text;
  else if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) answer = &t->text;
  if (std::holds_alternative<CommandInput::Enter>(in.v)) {
    category = AnnotationCategory::All;
  } else if (answer) {
    // A kind by its name or its first letter, in any case.
    const std::string word = base::ascii_to_lower(base::trim_unicode(*answer));
    if (word == "t" || word == "text") category = AnnotationCategory::Text;
    else if (word == "d" || word == "dimensions") category = AnnotationCategory::Dimensions;
    else if (word == "l" || word == "leaders") category = AnnotationCategory::Leaders;
    else if (word == "a" || word == "all") category = AnnotationCategory::All;
    else echo_refused_input(session, "Invalid option keyword.");
  }
  if (!category) return Step::Continue;
  HandlerResult r = bring_annotations_to_front(session, *category);
  if (!r) return std::unexpected(r.error());
  // The echoed line is the operation's own message, so a typed run and a call report the count in
  // the same words.
  session_echo(session, (*r)["message"].get<std::string>());
  return Step::Done;
}

}  // namespace quodra::engine
