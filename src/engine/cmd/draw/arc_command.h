// ARC: one command object for the three-point arc with its options, the fixed arc
// constructions and three circle constructions, and the `arc` structured call.
#pragma once

#include <cstdint>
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

/// The ARC object: answers are collected as points or numbers until the mode's
/// sequence is complete, then the arc or circle is added and the command ends.
class ArcCommand : public InteractiveCommand {
 public:
  explicit ArcCommand(ArcMode mode = ArcMode::ThreePoint) : mode_(mode) {}

  /// The stand-alone continuation (`arc.continue`): at its start it takes the end of
  /// the last line, arc or open polyline, or ends when there is none.
  static CommandPtr continuation_command();

  std::string_view name() const override {
    return static_cast<int>(mode_) >= static_cast<int>(ArcMode::CircleCenterDiameter) ? "CIRCLE" : "ARC";
  }
  StepResult start(Session& session) override;
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  ArcMode mode() const { return mode_; }

  /// One answer: a point, or an angle (radians) or length.
  using StepValue = std::variant<geom::Vec2, double>;

 private:
  struct Continuation {
    geom::Vec2 start;
    geom::Vec2 direction;
  };
  std::optional<StepValue> value_from_point(geom::Vec2 p) const;
  StepResult add_value(Session& session, StepValue value);

  std::optional<Continuation> continuation_;
  std::vector<StepValue> values_;
  ArcMode mode_;
  bool continue_at_start_ = false;
};

/// The factory of `arc.continue`.
std::expected<CommandPtr, CommandError> new_arc_continue_command(Session& session);

/// The arc or circle the mode makes of the answers; none when they define none.
std::optional<doc::EntityKind> build_arc_or_circle(ArcMode mode, const std::vector<ArcCommand::StepValue>& values,
                                                   bool ctrl_held);

}  // namespace quodra::engine
