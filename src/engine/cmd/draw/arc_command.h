// ARC: one command object for the three-point arc with its options, the fixed arc
// constructions and three circle constructions, and the `arc` structured call.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// The answer sequence a run asks for; modes 11 and up make circles.
enum class ArcMode : std::uint8_t {
  ThreePoint, StartEndCenter, StartCenterEnd, StartCenterAngle, StartCenterLength, StartEndAngle,
  StartEndDirection, StartEndRadius, CenterStartEnd, CenterStartAngle, CenterStartLength,
  CircleCenterDiameter, CircleTwoPoints, CircleThreePoints,
};

/// {p1, p2, p3} | {start, center, end} | {center, radius, start, end (degrees)} → {handle}.
HandlerResult arc_api(Session& session, const Json& args);

/// The start point and unit direction an arc continues tangentially from.
struct ArcContinuation {
  geom::Vec2 start;
  geom::Vec2 direction;
};

/// The ARC object: answers are collected as points or numbers until the mode's
/// sequence is complete, then the arc or circle is added and the command ends.
class ArcCircleCommand : public InteractiveCommand {
 public:
  explicit ArcCircleCommand(ArcMode mode = ArcMode::ThreePoint) : mode(mode) {}

  std::string_view name() const override {
    return static_cast<int>(mode) >= static_cast<int>(ArcMode::CircleCenterDiameter) ? "CIRCLE" : "ARC";
  }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  /// One answer: a point, or an angle (radians) or length.
  using StepValue = std::variant<geom::Vec2, double>;

  /// The value a picked point gives at the current step: the point itself, or the
  /// angle or distance measured from the step's reference answers; none when those are
  /// missing or numbers.
  std::optional<StepValue> step_value_from_point(geom::Vec2 p) const;

  std::optional<ArcContinuation> continuation;  // after Enter at the first three-point step
  std::vector<StepValue> values;
  ArcMode mode;

 private:
  StepResult add_value(Session& session, StepValue value);
};

/// The command in that mode with no answers: the factory of every arc and circle
/// construction entry.
template <ArcMode Mode>
std::expected<CommandPtr, CommandError> new_arc_circle_command(Session&) {
  return CommandPtr(std::make_unique<ArcCircleCommand>(Mode));
}

/// The stand-alone continuation (`arc.continue`): at its start it takes the end of the
/// last line, arc or open polyline, or ends when there is none.
class ArcContinueCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "ARC"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  std::optional<ArcContinuation> continuation;
};

/// The factory of `arc.continue`.
std::expected<CommandPtr, CommandError> new_arc_continue_command(Session& session);

/// The arc or circle the mode makes of the answers; none when they define none.
std::optional<doc::EntityKind> build_arc_or_circle(ArcMode mode, const std::vector<ArcCircleCommand::StepValue>& values,
                                                   bool ctrl_held);

}  // namespace quodra::engine
