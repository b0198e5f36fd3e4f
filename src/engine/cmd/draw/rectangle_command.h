// RECTANG: the prompt-driven rectangle with chamfers, fillets, width, elevation,
// thickness, centre placement, area, dimensions and rotation.
#pragma once

#include <optional>
#include <utility>

#include "engine/session/command.h"
#include "engine/state/rectangle_settings.h"

namespace quodra::engine {

/// The angle in degrees in [0, 360) with two decimals; "360.00" from rounding is "0.00".
std::string degrees_text(double radians);

// Interactive state of one rectangle. An empty pending_step means a point or keyword is expected;
// a set one means the next input answers that question.
class RectangleCommand : public InteractiveCommand {
 public:
  enum class RectangleStep : std::uint8_t {
    ChamferFirst, ChamferSecond, FilletRadius, LineWidth, ElevationValue, ThicknessValue, AreaValue, AreaBasis,
    AreaLength, AreaWidth, DimensionLength, DimensionWidth, RotationAngle, RotationFirstPoint, RotationSecondPoint,
  };
  std::string_view name() const override { return "RECTANG"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  const RectangleSettings& settings() const { return settings_; }

 private:
  StepResult create_rectangle(Session& session, double length, double width);
  std::pair<double, double> size_for(geom::Vec2 p) const;
  StepResult value_input(Session& session, const CommandInput& in);

  // The first picked point, which is the centre when from_center is set.
  std::optional<geom::Vec2> first_corner;
  // Length and width without sign; size_for adds the signs from the pick. Not part of the settings
  // stored in the session.
  std::optional<std::pair<double, double>> dimensions_;
  std::optional<RectangleStep> pending_step;
  geom::Vec2 rotation_pick_start;
  // Working copy: read from the session in start, written back after value steps and on creation.
  RectangleSettings settings_;
  // 0 until an area is entered, in which case 100 is offered.
  double area_ = 0.0;
  bool from_center = false;
};

}  // namespace quodra::engine
