// DIMORDINATE typed: the feature location, then the leader end point; the X or Y
// coordinate follows the leader's direction unless Xdatum or Ydatum fixed it.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/cmd/dim/dim_text_entry.h"
#include "engine/session/command.h"

namespace quodra::engine {

enum class OrdinateAxis : std::uint8_t { Automatic, X, Y };

/// An ordinate dimension from the drawing's origin to the feature, its leader ending at
/// the given point: X type as chosen, or automatically when the leader runs more
/// vertically than horizontally; text and text angle from the entry.
doc::Dimension new_ordinate_dimension(const Session& session, OrdinateAxis axis, const DimTextEntry& text,
                                      geom::Vec2 feature, geom::Vec2 leader);

class OrdinateDimensionCommand : public InteractiveCommand {
 public:
  using Axis = OrdinateAxis;

  std::string_view name() const override { return "DIMORDINATE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  Axis axis() const { return axis_; }

 private:
  std::optional<geom::Vec2> feature_;
  DimTextEntry text_;
  Axis axis_ = Axis::Automatic;
};

}  // namespace quodra::engine
