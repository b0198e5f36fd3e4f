// DIMRADIUS and DIMDIAMETER (one command with a diameter flag) and DIMJOGGED: pick a
// circle or arc, then place the text; the jogged radius asks for a shown centre, the
// text location and the jog as well.
#pragma once

#include <optional>

#include "engine/cmd/dim/dim_text_entry.h"
#include "engine/session/command.h"

namespace quodra::engine {

class RadialDimensionCommand : public InteractiveCommand {
 public:
  explicit RadialDimensionCommand(bool diameter) : diameter_(diameter) {}

  std::string_view name() const override { return diameter_ ? "DIMDIAMETER" : "DIMRADIUS"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  const std::optional<geom::CircleGeom>& circle() const { return circle_; }

 private:
  std::optional<geom::CircleGeom> circle_;
  DimTextEntry text_;
  bool diameter_ = false;
};

class JoggedRadiusCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "DIMJOGGED"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  std::optional<doc::Dimension> dimension(Session& session, geom::Vec2 at, std::optional<geom::Vec2> jog) const;

  std::optional<geom::CircleGeom> circle_;
  std::optional<geom::Vec2> center_override_;
  std::optional<geom::Vec2> location_;
  DimTextEntry text_;
};

/// The circle or arc an input picks: a picked circle or arc itself, else what lies
/// under the point (inside block references too); none for other inputs.
std::optional<geom::CircleGeom> circle_of_input(Session& session, const CommandInput& input);

}  // namespace quodra::engine
