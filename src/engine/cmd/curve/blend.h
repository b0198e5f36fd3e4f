// BLEND: a spline joining the ends of two open curves, leaving each end in the
// direction of its curve (a cubic for tangent continuity, a quintic for smooth).
#pragma once

#include <expected>
#include <optional>

#include "doc/entity/entity.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// The end of an open curve nearer the pick (the last point on a tie) and the unit
/// direction pointing away from the curve there ((0, 0) for a degenerate piece).
struct BlendEnd {
  geom::Vec2 point;
  geom::Vec2 tangent;
};
std::optional<BlendEnd> blend_end_near(const doc::EntityKind& geometry, geom::Vec2 pick);

/// Adds the blend spline between the two picked ends to the current space.
std::expected<doc::Handle, CommandError> blend_curve(Session& session, doc::Handle h1, geom::Vec2 p1, doc::Handle h2,
                                                    geom::Vec2 p2, bool smooth);

HandlerResult blend_api(Session& session, const Json& args);
std::expected<CommandPtr, CommandError> blend_command_factory(Session& session);

}  // namespace quodra::engine
