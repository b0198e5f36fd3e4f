// MLEDIT: one of twelve multiline edit tools, then picks on the canvas until Enter.
#pragma once

#include <expected>
#include <optional>

#include "engine/cmd/mline/mline_edits.h"
#include "engine/session/command.h"

namespace quodra::engine {

class MLineEditCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "MLEDIT"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

  std::optional<MLineEditTool> tool() const { return tool_; }
  const std::optional<PickRecord>& first() const { return first_; }

 private:
  std::optional<MLineEditTool> tool_;
  std::optional<PickRecord> first_;  // the first multiline and where it was picked
};

/// The catalog's factory of MLEDIT: a command with no tool chosen yet.
std::expected<CommandPtr, CommandError> new_mledit_command(Session& session);

}  // namespace quodra::engine
