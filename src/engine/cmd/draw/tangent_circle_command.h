// Circles tangent to picked objects: the tan-tan-radius and tan-tan-tan
// constructions, their structured calls and their interactive command.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/session/catalog.h"
#include "engine/session/command.h"
#include "geom/tangent_circles.h"

namespace quodra::engine {

/// The curve a tangent circle touches on the entity near the point: a line
/// longer than 1e-9 itself, a circle's or an arc's full circle, a polyline's
/// segment nearest the point (an arc segment as its full circle); none for
/// every other kind.
std::optional<geom::TangentCurve> tangent_curve_near_point(const doc::Entity& entity, geom::Vec2 point);

/// The tangent curve of the picked object: "no such object" when the handle
/// names no entity of the current drawing, "Select a line, circle, arc or
/// polyline segment." when it has none.
std::expected<geom::TangentCurve, CommandError> tangent_curve_of_pick(const Session& session, doc::Handle handle,
                                                                      geom::Vec2 pick);

/// The object under a picked or typed point: a pick's own handle, else the
/// object the canvas pick finds under the point in the current space.
std::optional<doc::Handle> object_under_input(const Session& session, const CommandInput& input);

/// {h1, p1, h2, p2, radius} → {handle}; sets CIRCLERAD.
HandlerResult circle_ttr_api(Session& session, const Json& args);
/// {h1, p1, h2, p2, h3, p3} → {handle}.
HandlerResult circle_ttt_api(Session& session, const Json& args);

enum class TangentCircleKind : std::uint8_t { TanTanTan = 0, TanTanRadius = 1 };

/// Two picks and a radius, or three picks, then the circle tangent to the
/// picked objects.
class TangentCircleCommand : public InteractiveCommand {
 public:
  explicit TangentCircleCommand(TangentCircleKind kind) : kind(kind) {}
  std::string_view name() const override { return "CIRCLE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

  std::vector<geom::TangentPick> picks;  // in pick order, at most three
  TangentCircleKind kind;
};

/// The command with no picks: the factory of circle.ttr and circle.ttt, and
/// CIRCLE's Ttr option.
template <TangentCircleKind Kind>
std::expected<CommandPtr, CommandError> new_tangent_circle_command(Session&) {
  return CommandPtr(std::make_unique<TangentCircleCommand>(Kind));
}

}  // namespace quodra::engine
