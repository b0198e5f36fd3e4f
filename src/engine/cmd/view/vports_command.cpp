// The classic VPORTS command: each step asks for one answer and hands the request to the
// -vports tool, echoing its message; it never changes tiles itself.
#include "engine/cmd/view/vports_command.h"

#include <string>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/args/result_echo.h"
#include "engine/cmd/view/view_internal.h"
#include "engine/cmd/view/vports.h"
#include "engine/session/catalog.h"
#include "engine/session/session.h"
#include "engine/session/tool_errors.h"

namespace quodra::engine {

namespace {

using view_detail::input_text;

// Runs VPORTS as a small state machine: the current step picks the prompt, and an answer moves to
// another step, is refused, or ends the command, usually with a request to vports_api whose
// message is echoed. The tile count and the dominant tile are kept between steps because the final
// request needs them. The factories at the end choose what runs: VPORTS in the Model tab, the
// command of the mview entry in a layout. The named variant wraps either one and gives its first
// answer itself.
enum class VportsStep { Option, Arrangement, SaveName, RestoreName, DeleteNames, ListNames, Dominant, JoinTarget };

// A keyword or text, trimmed; none for any other input.

StepResult run_vports_and_echo(Session& session, const Json& args) {
  auto r = vports_api(session, args);
  // The error is returned and the step stays as it is, so a refused answer can be given again:
  // after "2", "Left" is refused and "h" still answers the arrangement prompt.
  if (!r) return std::unexpected(r.error());
  echo_result_message(session, *r);
  return Step::Done;
}

Prompt text_prompt(std::string_view text) { return new_prompt(text, false, false, true, false, true); }

// Configuration names may hold blanks: the whole line is the answer.
Prompt name_prompt(std::string_view text) {
  Prompt p = text_prompt(text);
  p.literal_text = true;
  return p;
}

class VportsCommand : public InteractiveCommand {
 public:
  explicit VportsCommand(std::optional<int> preset) : preset_(preset) {}

  std::string_view name() const override { return "VPORTS"; }

  StepResult start(Session& session) override {
    if (!preset_) return Step::Continue;
    // A preset of 2 or 3 goes on to the arrangement prompt; other counts run their request at
    // once, so the command can be done without showing a prompt.
    return vports_count_option(session, *preset_);
  }

  Prompt prompt(Session&) override {
    switch (step_) {
      case VportsStep::Option:
        // The default is only shown here. Enter is turned into "3" by input(), so the two must be
        // changed together; the same holds for the arrangements below.
        return prompt_with_default(prompt_with_keywords(text_prompt("Enter an option"),
                                                        {"Save", "Restore", "Delete", "Join", "SIngle", "?", "2", "3", "4"}),
                                   "3");
      case VportsStep::Arrangement:
        // Two tiles can only be split across or along; the request refuses the other four
        // arrangements for a count of 2.
        if (count_ == 2)
          return prompt_with_default(
              prompt_with_keywords(text_prompt("Enter a configuration option"), {"Horizontal", "Vertical"}), "Vertical");
        return prompt_with_default(prompt_with_keywords(text_prompt("Enter a configuration option"),
                                                        {"Horizontal", "Vertical", "Above", "Below", "Left", "Right"}),
                                   "Right");
      case VportsStep::SaveName:
        return prompt_with_keywords(name_prompt("Enter name for new viewport configuration"), {"?"});
      case VportsStep::RestoreName:
        return prompt_with_keywords(name_prompt("Enter name of viewport configuration to restore"), {"?"});
      case VportsStep::DeleteNames:
        return prompt_with_default(name_prompt("Enter name(s) of viewport configurations to delete"), "none");
      case VportsStep::ListNames:
        return prompt_with_default(name_prompt("Enter name(s) of viewport configurations to list"), "*");
      case VportsStep::Dominant:
        return prompt_with_default(new_prompt("Select dominant viewport", true, false, true, false, true),
                                   "current viewport");
      case VportsStep::JoinTarget: return new_prompt("Select viewport to join", true, false, true, false, true);
    }
    return text_prompt("");
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    const std::optional<std::string> text = input_text(in);
    switch (step_) {
      case VportsStep::Option: {
        // A point or other input without text is refused, while Enter goes on to the default.
        if (!text && !enter) return std::unexpected(CommandError::message("Invalid option keyword."));
        return option(session, text ? base::ascii_to_lower(*text) : std::string("3"));
      }
      case VportsStep::Arrangement: {
        if (!text && !enter) return std::unexpected(CommandError::message("Invalid option keyword."));
        const std::string arrangement = text ? base::ascii_to_lower(*text) : count_ == 2 ? "vertical" : "right";
        return run_vports_and_echo(session, Json{{"option", std::to_string(count_)}, {"arrangement", arrangement}});
      }
      case VportsStep::SaveName:
      case VportsStep::RestoreName: {
        if (!text || text->empty()) return Step::Done;
        // "?" lists and stays at the same step, so the name is asked for again. It hides no
        // configuration, as "?" is not allowed in a name.
        if (*text == "?") {
          auto r = vports_api(session, Json{{"option", "list"}});
          if (!r) return std::unexpected(r.error());
          echo_result_message(session, *r);
          return Step::Continue;
        }
        return run_vports_and_echo(session, Json{{"option", step_ == VportsStep::SaveName ? "save" : "restore"}, {"name", *text}});
      }
      case VportsStep::DeleteNames:
        // Only typed text counts as names. Enter ends the command here, so the "none" shown as
        // default is never sent as a name to delete.
        if (!std::holds_alternative<CommandInput::Text>(in.v) || !text || text->empty()) return Step::Done;
        return run_vports_and_echo(session, Json{{"option", "delete"}, {"names", *text}});
      case VportsStep::ListNames: {
        const bool given = std::holds_alternative<CommandInput::Text>(in.v) && text && !text->empty();
        return run_vports_and_echo(session, Json{{"option", "list"}, {"names", given ? *text : std::string("*")}});
      }
      case VportsStep::Dominant:
      case VportsStep::JoinTarget: {
        auto tile = vports_pick_input(session, in);
        if (!tile) return std::unexpected(tile.error());
        if (step_ == VportsStep::Dominant) {
          // Nothing here stops the second answer from being the same tile; vports_api refuses that
          // join and the prompt stays open for another tile.
          dominant_ = *tile;
          step_ = VportsStep::JoinTarget;
          return Step::Continue;
        }
        // Picked tiles are indexes from 0, the request counts from 1: Enter on current tile 0 and
        // then "4" send dominant 1 and join 4.
        Json args{{"option", "join"}, {"join", *tile + 1}};
        if (dominant_) args["dominant"] = *dominant_ + 1;
        return run_vports_and_echo(session, args);
      }
    }
    return Step::Done;
  }

 private:
  // Counts outside 1 to 4 are brought into range: 0 runs as single, 7 as 4. Only 2 and 3 have an
  // arrangement to ask for.
  StepResult vports_count_option(Session& session, int n) {
    if (n >= 4) return run_vports_and_echo(session, Json{{"option", "4"}});
    if (n <= 1) return run_vports_and_echo(session, Json{{"option", "single"}});
    count_ = n;
    step_ = VportsStep::Arrangement;
    return Step::Continue;
  }

  StepResult option(Session& session, const std::string& w) {
    if (w == "2" || w == "3" || w == "4") return vports_count_option(session, w[0] - '0');
    // Words are compared whole, in lower case as input() passes them. "s" alone means save, so
    // single needs at least "si".
    if (w == "si" || w == "single") return run_vports_and_echo(session, Json{{"option", "single"}});
    if (w == "?") step_ = VportsStep::ListNames;
    else if (w == "d" || w == "delete") step_ = VportsStep::DeleteNames;
    else if (w == "r" || w == "restore") step_ = VportsStep::RestoreName;
    else if (w == "s" || w == "save") step_ = VportsStep::SaveName;
    else if (w == "j" || w == "join") {
      // A layout was ruled out when the command was made; checking again refuses the join before
      // any tile is asked for, should a layout have become current since.
      if (auto m = require_model_tab(session); !m) return std::unexpected(m.error());
      step_ = VportsStep::Dominant;
    } else {
      return std::unexpected(CommandError::message("Invalid option keyword."));
    }
    return Step::Continue;
  }

  std::optional<int> preset_;
  VportsStep step_ = VportsStep::Option;
  // 0 until a count is chosen, then 2 or 3 while the arrangement is asked for.
  int count_ = 0;
  // Index from 0, set before the step moves on to JoinTarget.
  std::optional<std::size_t> dominant_;
};

// Starts the wrapped command and answers its first prompt with "Restore".
class RestoreOptionCommand : public InteractiveCommand {
 public:
  explicit RestoreOptionCommand(CommandPtr inner) : inner_(std::move(inner)) {}
  std::string_view name() const override { return inner_->name(); }
  Prompt prompt(Session& session) override { return inner_->prompt(session); }
  StepResult input(Session& session, const CommandInput& in) override { return inner_->input(session, in); }
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override {
    return inner_->preview(session, cursor);
  }
  StepResult start(Session& session) override {
    StepResult started = inner_->start(session);
    // A command that failed or finished in start has no prompt left to answer, so its result is
    // passed on.
    if (!started || *started != Step::Continue) return started;
    // VPORTS folds the keyword to "restore" and moves to its name step, so the first prompt shown
    // is the one for the name.
    return inner_->input(session, CommandInput::keyword("Restore"));
  }

 private:
  CommandPtr inner_;
};

}  // namespace

std::optional<CommandPtr> new_vports_command(Session& session, std::optional<int> preset) {
  const DocumentSlot* doc = session.current_document();
  // Only a drawing with a current layout gives none; without a document or drawing the command is
  // still made.
  if (doc && doc->drawing && doc->current_layout) return std::nullopt;
  return std::make_unique<VportsCommand>(preset);
}

std::expected<CommandPtr, CommandError> vports_factory(Session& session) {
  if (auto command = new_vports_command(session, std::nullopt)) return std::move(*command);
  const CommandSpec* mview = find_command(command_catalog(), "mview");
  // The entry is looked up by name at run time, so both a missing entry and one without a factory
  // end in an error, not in a null call.
  if (!mview || !mview->factory) return std::unexpected(mview_unknown_error());
  return mview->factory(session);
}

std::expected<CommandPtr, CommandError> vports_named_factory(Session& session) {
  auto command = vports_factory(session);
  if (!command) return command;
  return std::make_unique<RestoreOptionCommand>(std::move(*command));
}

}  // namespace quodra::engine
