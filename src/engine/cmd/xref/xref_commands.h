// The typed forms: -XREF (and XATTACH, the same command started at the file prompt)
// and XBIND.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <variant>

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

// Runs the typed reference commands as small state machines. The current state selects the prompt,
// and input() answers it by moving to the next state or by calling the handlers with the collected
// text. Attaching ends in a state that hands input and preview to a nested insert command. The
// bind command needs two answers only, so an optional takes the place of the states.
class XrefCommand : public InteractiveCommand {
 public:
  struct ChooseOption {};
  struct ChooseNames {
    std::string option;  // "?", "bind", "detach", "unload" or "reload"
  };
  struct ChoosePathNames {};
  struct EnterNewPath {
    // The names still to be asked about; the front one is in the prompt.
    std::deque<std::string> queue;
  };
  struct EnterFile {
    bool overlay = false;
  };
  /// Placing a reference of the attached xref through the block-insert command.
  struct Place {
    // Set only after the insert command has started and accepted the block name, so it is not null
    // in this state.
    std::shared_ptr<InteractiveCommand> insert;
  };
  using State = std::variant<ChooseOption, ChooseNames, ChoosePathNames, EnterNewPath, EnterFile, Place>;

  XrefCommand(std::string_view name, State state) : name_(name), state_(std::move(state)) {}
  std::string_view name() const override { return name_; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::Entity> preview_entities(Session& session, geom::Vec2 cursor) override;

  const State& state() const { return state_; }

 private:
  StepResult choose_option(std::string_view keyword);
  StepResult enter_file(Session& session, bool overlay, std::string_view typed);

  // A view, so the text has to outlive the command; the factories pass string literals.
  std::string_view name_;
  State state_;
};

class XbindCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "XBIND"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  // Empty until the first answer, then the handler's word for it: LType is held as "linetype".
  std::optional<std::string> type_;
};

std::expected<CommandPtr, CommandError> new_dash_xref_command(Session& session);
std::expected<CommandPtr, CommandError> new_xattach_command(Session& session);
std::expected<CommandPtr, CommandError> new_xbind_command(Session& session);
std::expected<CommandPtr, CommandError> new_xopen_command(Session& session);

}  // namespace quodra::engine
