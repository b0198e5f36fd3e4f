// MLEDIT: one of twelve multiline edit tools, then picks on the canvas until Enter.
#pragma once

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

}  // namespace quodra::engine
