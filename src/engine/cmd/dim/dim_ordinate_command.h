// DIMORDINATE typed: the feature location, then the leader end point; the X or Y
// coordinate follows the leader's direction unless Xdatum or Ydatum fixed it.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/cmd/dim/dim_text_entry.h"
#include "engine/session/command.h"

namespace quodra::engine {

class OrdinateDimensionCommand : public InteractiveCommand {
 public:
  enum class Axis : std::uint8_t { Automatic, X, Y };

  std::string_view name() const override { return "DIMORDINATE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  Axis axis() const { return axis_; }

 private:
  doc::Dimension dimension_to(const Session& session, geom::Vec2 leader) const;

  std::optional<geom::Vec2> feature_;
  DimTextEntry text_;
  Axis axis_ = Axis::Automatic;
};

}  // namespace quodra::engine
