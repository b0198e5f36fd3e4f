// The generic select-then-run command: many catalog entries whose structured call takes
// a list of objects offer an interactive form that only selects objects and then runs
// that call on them (clipboard, draw order, layer picks, hide objects ...).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "doc/handle.h"
#include "engine/selection/object_selection.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// Runs the structured handler of `command_id` with {"handles": [...]} (upper-case
/// hexadecimal texts) and echoes the text under "message" of an object result.
HandlerResult run_command_on_handles(Session& session, std::string_view command_id,
                                     const std::vector<doc::Handle>& handles);

class ObjectSelectionCommand : public InteractiveCommand {
 public:
  /// The id and name are static texts. `act_on_each_pick`: every list of picked
  /// objects runs the call at once and the command goes on until Enter.
  ObjectSelectionCommand(std::string_view command_id, std::string_view name,
                         std::optional<std::string_view> prompt_text = {}, bool act_on_each_pick = false);

  std::string_view name() const override { return name_; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

  const ObjectSelection& selection() const { return selection_; }

 private:
  ObjectSelection selection_;
  std::string_view command_id_;
  std::string_view name_;
  std::optional<std::string_view> prompt_text_;
  bool act_on_each_pick_ = false;
};

}  // namespace quodra::engine
