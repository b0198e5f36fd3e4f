// HELIX: a spiral around a vertical axis from a base radius to a top radius over a
// height, and the `helix` structured call.
#pragma once

#include <optional>

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// {center, baseRadius, topRadius?, turns?, height?, ccw?, startAngle? (degrees)} → {handle}.
HandlerResult helix_api(Session& session, const Json& args);

class HelixCommand : public InteractiveCommand {
 public:
  enum class SubPrompt : std::uint8_t { None, Turns, Twist, TurnHeight };
  std::string_view name() const override { return "HELIX"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  doc::Helix geometry(double height, std::optional<double> top) const;
  StepResult make_helix(Session& session, double height);

  std::optional<geom::Vec2> center;
  std::optional<double> base_radius;
  std::optional<double> top_radius;
  std::optional<double> turns;
  std::optional<double> start_angle;
  bool cw = false;
  bool diameter = false;
  SubPrompt sub_prompt = SubPrompt::None;
};

}  // namespace quodra::engine
