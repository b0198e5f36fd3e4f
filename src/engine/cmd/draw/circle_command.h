// CIRCLE: centre and radius or diameter, three points, two points; and the `circle`
// structured call. The interactive form remembers its radius in CIRCLERAD.
#pragma once

#include <vector>

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// {center, radius} | {center, diameter} | {p1, p2} | {p1, p2, p3} → {handle}.
HandlerResult circle_api(Session& session, const Json& args);

/// Adds the circle and sets CIRCLERAD to its radius; finished, or the add's error.
StepResult create_circle_remember_radius(Session& session, geom::Vec2 center, double radius);

class CircleCommand : public InteractiveCommand {
 public:
  enum class Mode : std::uint8_t { Center, ThreePoint, TwoPoint, TanTanRadius };

  std::string_view name() const override { return "CIRCLE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  std::vector<geom::Vec2> points_;
  bool diameter_ = false;
  Mode mode_ = Mode::Center;
  CommandPtr nested_;  // the tan-tan-radius command, only in TanTanRadius
};

}  // namespace quodra::engine
