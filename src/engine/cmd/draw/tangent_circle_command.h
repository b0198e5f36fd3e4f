// Circles tangent to picked objects: the tan-tan-radius and tan-tan-tan constructions,
// their structured calls and their interactive command.
#pragma once

#include <optional>
#include <vector>

#include "engine/session/catalog.h"
#include "engine/session/command.h"
#include "geom/tangent_circles.h"

namespace quodra::engine {

/// The object a pick touches as a tangent target: a line, a circle, an arc's circle or
/// the polyline segment nearest the pick; "Select a line, circle, arc or polyline
/// segment." for anything else.
std::expected<geom::TangentTarget, CommandError> tangent_target_of_pick(const Session& session, doc::Handle handle,
                                                                        geom::Vec2 pick);

/// The object under a picked or typed point: a pick's own handle, else the object the
/// canvas pick finds under the point in the current space.
std::optional<doc::Handle> object_under_input(const Session& session, const CommandInput& input);

/// {h1, p1, h2, p2, radius} → {handle}; sets CIRCLERAD.
HandlerResult circle_ttr_api(Session& session, const Json& args);
/// {h1, p1, h2, p2, h3, p3} → {handle}.
HandlerResult circle_ttt_api(Session& session, const Json& args);

class CircleTangentCommand : public InteractiveCommand {
 public:
  explicit CircleTangentCommand(bool with_radius) : with_radius_(with_radius) {}
  std::string_view name() const override { return "CIRCLE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  struct Pick {
    geom::TangentTarget target;
    geom::Vec2 point;
  };
  std::vector<Pick> picks_;
  bool with_radius_;
};

}  // namespace quodra::engine
