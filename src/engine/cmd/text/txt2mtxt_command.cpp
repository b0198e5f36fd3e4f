// TXT2MTXT typed: select the texts; SEttings asks the three answers the session keeps.
#include <fmt/format.h>

#include "engine/cmd/text/txt2mtxt_call.h"
#include "engine/selection/object_selection.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Select is the resting step. SEttings leads to AskCombine, and the questions then run in the
// order listed until they fall back to Select.
enum class Txt2MtxtStep { Select, AskCombine, AskSort, AskWrap };

// The merge on the selected handles; its messages are echoed and the command ends.
StepResult finish_txt2mtxt_selection(Session& session, const std::vector<doc::Handle>& handles,
                                     Txt2MtxtOptions options) {
  auto merged = merge_texts_to_mtext(session, handles, options);
  if (!merged) return std::unexpected(merged.error());
  // Locked objects are reported before the empty check, so a run that converts nothing because of
  // them can show both messages.
  if (merged->locked_count) session_echo_string(session, fmt::format("{} object(s) on a locked layer.", merged->locked_count));
  if (merged->created.empty()) session_echo(session, "No text objects selected.");
  // Reached whenever the merge itself did not fail, even with nothing created. After an error the
  // function has already returned and the selection stays as it was.
  set_selection(session, {});
  return Step::Done;
}

const char* yes_no(bool value) { return value ? "Yes" : "No"; }

class Txt2MtxtCommand final : public InteractiveCommand {
 public:
  // Works on a copy of the kept answers; input() writes the copy back to the session after each
  // answer.
  explicit Txt2MtxtCommand(const Session& session) : options_(session.txt2mtxt_options) {}

  std::string_view name() const override { return "TXT2MTXT"; }

  StepResult start(Session& session) override {
    session_echo_string(session, fmt::format("Current settings: Combine= {}, Sort top-down= {}, Word-wrap= {}",
                                             yes_no(options_.combine), yes_no(options_.sort_top_down),
                                             yes_no(options_.word_wrap)));
    selection_ = new_object_selection(session);
    // A selection that is complete and not empty at the start runs at once, without a prompt.
    // Otherwise the command stays open in the Select step.
    if (selection_.done && !selection_.selected.empty())
      return finish_txt2mtxt_selection(session, std::vector<doc::Handle>(selection_.selected), options_);
    return Step::Continue;
  }

  Prompt prompt(Session&) override {
    auto question = [](std::string_view text, bool value) {
      // The current value is shown as the default, which is what Enter keeps in input().
      return prompt_with_default(
          prompt_with_keywords(new_prompt(text, false, false, true, false, true), {"Yes", "No"}), yes_no(value));
    };
    switch (step_) {
      case Txt2MtxtStep::AskCombine:
        return question("Combine text into a single MTEXT?", options_.combine);
      case Txt2MtxtStep::AskSort:
        return question("Sort text top-down?", options_.sort_top_down);
      case Txt2MtxtStep::AskWrap:
        return question("Word-wrap text?", options_.word_wrap);
      case Txt2MtxtStep::Select:
        break;
    }
    if (selection_.mode == SelectionMode::Remove) return object_selection_prompt(selection_);
    return prompt_with_keywords(object_selection_prompt(selection_), {"SEttings"});
  }

  StepResult input(Session& session, const CommandInput& in) override {
    const auto* keyword = std::get_if<CommandInput::Keyword>(&in.v);
    if (step_ == Txt2MtxtStep::Select) {
      // Must come before select_objects_step, which would otherwise receive the keyword as
      // selection input.
      if (keyword && keyword->text == "SEttings") {
        step_ = Txt2MtxtStep::AskCombine;
        return Step::Continue;
      }
      SelectionStep step = select_objects_step(selection_, session, in);
      if (auto* done = std::get_if<SelectionStep::Done>(&step.v))
        return finish_txt2mtxt_selection(session, done->handles, options_);
      // Ends without echoing or merging, so Enter on an empty selection leaves no message.
      if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
      return Step::Continue;
    }
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    std::optional<bool> answer;
    if (keyword && keyword->text == "Yes") answer = true;
    if (keyword && keyword->text == "No") answer = false;
    if (!enter && !answer) return Step::Continue;  // the same question again
    switch (step_) {
      case Txt2MtxtStep::AskCombine:
        // Enter leaves the answer empty, so value_or keeps the present setting.
        options_.combine = answer.value_or(options_.combine);
        // Order and wrapping are asked only when combining. Answering No returns straight to
        // Select and leaves both of their values untouched.
        step_ = options_.combine ? Txt2MtxtStep::AskSort : Txt2MtxtStep::Select;
        break;
      case Txt2MtxtStep::AskSort:
        options_.sort_top_down = answer.value_or(options_.sort_top_down);
        step_ = Txt2MtxtStep::AskWrap;
        break;
      default:
        options_.word_wrap = answer.value_or(options_.word_wrap);
        step_ = Txt2MtxtStep::Select;
        break;
    }
    // Stored after each single answer, so leaving the command halfway through the questions still
    // keeps those already given.
    session.txt2mtxt_options = options_;
    return Step::Continue;
  }

 private:
  ObjectSelection selection_;
  Txt2MtxtOptions options_;
  Txt2MtxtStep step_ = Txt2MtxtStep::Select;
};

}  // namespace

std::expected<CommandPtr, CommandError> new_txt2mtxt_command(Session& session) {
  return std::make_unique<Txt2MtxtCommand>(session);
}

}  // namespace quodra::engine
