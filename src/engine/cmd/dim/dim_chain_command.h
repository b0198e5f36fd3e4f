// DIMCONTINUE and DIMBASELINE typed: each point is the next second extension-line
// origin, chained onto the dimension made just before; Undo takes the last one back.
#pragma once

#include <vector>

#include "doc/handle.h"
#include "engine/session/command.h"

namespace quodra::engine {

class ChainDimensionCommand : public InteractiveCommand {
 public:
  explicit ChainDimensionCommand(bool baseline) : baseline_(baseline) {}

  std::string_view name() const override { return baseline_ ? "DIMBASELINE" : "DIMCONTINUE"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  const std::vector<doc::Handle>& created() const { return created_; }

 private:
  std::vector<doc::Handle> created_;
  // The last dimension when the command started: after Undo has taken back everything
  // the command made, points chain onto it again.
  std::optional<doc::Handle> started_from_;
  bool baseline_ = false;
};

}  // namespace quodra::engine
