// DIMLINEAR and DIMALIGNED typed: two extension-line origins (or an object picked
// after Enter), then the dimension line location; Horizontal, Vertical and Rotated fix
// a linear dimension's direction, Mtext, Text and Angle its text.
#pragma once

#include <optional>
#include <vector>

#include "engine/cmd/dim/dim_text_entry.h"
#include "engine/session/command.h"

namespace quodra::engine {

class LinearDimensionCommand : public InteractiveCommand {
 public:
  explicit LinearDimensionCommand(bool aligned) : aligned_(aligned) {}

  std::string_view name() const override { return aligned_ ? "DIMALIGNED" : "DIMLINEAR"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  const std::vector<geom::Vec2>& points() const { return points_; }
  std::optional<double> rotation() const { return rotation_; }

 private:
  StepResult pick_object(Session& session, geom::Vec2 at);
  doc::Dimension dimension_at(const Session& session, geom::Vec2 location) const;

  std::optional<double> rotation_;
  std::vector<geom::Vec2> points_;
  DimTextEntry text_;
  bool aligned_ = false;
  bool selecting_ = false;
  bool awaiting_rotation_ = false;
};

}  // namespace quodra::engine
