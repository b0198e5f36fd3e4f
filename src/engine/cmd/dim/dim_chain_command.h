// DIMCONTINUE and DIMBASELINE typed: each point is the next second extension-line
// origin, chained onto the dimension made just before, or onto one picked with Select;
// Undo takes the last one back.
#pragma once

#include <optional>
#include <vector>

#include "doc/entity/annotation_kinds.h"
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
  std::optional<doc::Dimension> base(const Session& session) const;
  StepResult pick_base(Session& session, geom::Vec2 at);

  std::vector<doc::Handle> created_;
  // The base each created dimension was chained onto, so that Undo returns to it: the
  // one made before it, the last dimension when the command started, or a picked one.
  std::vector<std::optional<doc::Handle>> bases_;
  // A dimension picked with Select, chained from the extension line nearest the pick:
  // with `swapped` its first origin stands in for its second.
  struct Picked {
    doc::Handle handle;
    bool swapped = false;
  };
  std::optional<Picked> picked_;
  bool selecting_ = false;
  bool baseline_ = false;
};

}  // namespace quodra::engine
