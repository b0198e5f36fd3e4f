// DIMANGULAR: an angle from a picked arc, a circle and a second point, two lines, or a
// vertex and two points; then the dimension arc's location, optionally held to one
// quadrant.
#pragma once

#include <optional>
#include <vector>

#include "engine/cmd/dim/dim_angular_geometry.h"
#include "engine/cmd/dim/dim_text_entry.h"
#include "engine/session/command.h"

namespace quodra::engine {

class AngularDimensionCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "DIMANGULAR"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  const AnglePicks& picks() const { return picks_; }
  bool three_point() const { return three_point_; }

 private:
  StepResult pick(Session& session, const CommandInput& input);
  /// The location held to the quadrant's side of the vertex, at the same distance.
  geom::Vec2 located(geom::Vec2 at, const AngleDefinition& def) const;
  doc::Dimension three_point_dimension(Session& session, const AngleDefinition& def, geom::Vec2 at) const;

  AnglePicks picks_;
  std::vector<doc::Handle> handles_;  // the objects that gave the first and second line
  std::optional<geom::Vec2> quadrant_;
  DimTextEntry text_;
  bool three_point_ = false;
  bool awaiting_quadrant_ = false;
};

}  // namespace quodra::engine
